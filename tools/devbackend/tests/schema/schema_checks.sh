#!/usr/bin/env bash
# Checks of the database alone (no server): the SQL files apply cleanly to fresh databases, twice,
# and the row rules, constraints, triggers and procedures behave as the client needs. Each file in
# checks/ runs in its own transaction, rolled back at its end, against the schema with demo data.
#
#   schema_checks.sh [work dir] [check name pattern]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../../.." && pwd)
work=${1:-${TMPDIR:-/tmp}/kavri-schema-checks}
pattern=${2:-}
# A port of its own: other build folders may run these checks at the same time.
pg_port=${KAVRI_SCHEMA_CHECK_PG_PORT:-}
if [ -z "$pg_port" ]; then
  for ((p = 55433; p < 55480; p++)); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then pg_port=$p; break; fi
  done
  [ -n "$pg_port" ] || { echo "no free port for the check cluster" >&2; exit 1; }
fi
pgbin=${KAVRI_PG_BIN:-/usr/lib/postgresql/15/bin}

devbackend() { KAVRI_BUILD_DIR=$work "$root/scripts/devbackend" "$@" --fixture --pg-port "$pg_port"; }
trap 'devbackend stop >/dev/null 2>&1 || true' EXIT

mkdir -p "$work"
devbackend start --db-only >/dev/null
state=$work/devbackend-fixture
export PGPASSFILE=$state/pgpass
conn() { echo "host=127.0.0.1 port=$pg_port dbname=$1 user=postgres"; }
psql_on() { local db=$1; shift; "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 "$(conn "$db")" "$@"; }

failed=0
pass() { echo "ok - $1"; }
fail() { echo "not ok - $1"; failed=1; }

# 0. Without port options, status and psql find the cluster on the port it was started with.
plain() { KAVRI_BUILD_DIR=$work "$root/scripts/devbackend" "$@" --fixture; }
status=$(plain status || true)
if [[ $status == *"postgresql: running on 127.0.0.1:$pg_port "* ]]; then
  pass "status uses the port of the start"
else
  printf '%s\n' "$status" >&2
  fail "status uses the port of the start"
fi
if [ "$(plain psql -At -c 'select 1' 2>&1)" = 1 ]; then
  pass "psql uses the port of the start"
else
  fail "psql uses the port of the start"
fi

# 1. The same files again on a second fresh database of the same cluster (the roles already exist).
files=()
while IFS= read -r f; do files+=(-f "$f"); done < <(LC_ALL=C ls "$root"/tools/devbackend/sql/*.sql)
psql_on postgres -c "create database kavri_again" >/dev/null
if out=$(psql_on kavri_again -1 "${files[@]}" 2>&1) && [ -z "$out" ]; then
  pass "schema and demo data apply cleanly to a second fresh database"
else
  printf '%s\n' "$out" >&2
  fail "schema and demo data apply cleanly to a second fresh database"
fi
if [ -s "$state/schema.log" ]; then
  cat "$state/schema.log" >&2
  fail "first database: applying printed messages"
else
  pass "first database: schema and demo data applied without messages"
fi

# 2. The demo accounts file and the stored password hashes agree.
accounts=$root/tools/devbackend/seed/demo-accounts.md
n=0
while IFS='|' read -r _ email password _; do
  email=$(echo "$email" | xargs) password=$(echo "$password" | xargs)
  [[ $email == *@* ]] || continue
  n=$((n + 1))
  ok=$(psql_on kavri -At -v email="$email" -v pw="$password" <<'SQL'
select count(*) from auth.users where email = :'email' and encrypted_password = crypt(:'pw', encrypted_password)
SQL
)
  if [ "$ok" = 1 ]; then pass "demo account $email signs in with the listed password"
  else fail "demo account $email signs in with the listed password"; fi
done < <(grep '^| [a-z]*@' "$accounts")
[ $n -ge 6 ] || fail "demo-accounts.md lists the demo accounts ($n found)"

# 3. Every picture the demo data points at is shipped, with its storage row.
missing=$(psql_on kavri -At <<'SQL'
select distinct u from (
  select image_url as u from public.product_images union all select image_url from public.service_images
  union all select image_url from public.property_images union all select image_url from public.business_images
  union all select logo_url from public.businesses union all select cover_image_url from public.businesses
  union all select profile_photo from public.profiles union all select image_url from public.ads) x
 where u is not null
   and not exists (select 1 from storage.objects o
                    where u like '%/storage/v1/object/public/' || o.bucket_id || '/' || o.name)
SQL
)
while IFS= read -r path; do
  [ -n "$path" ] || continue
  [ -f "$root/tools/devbackend/seed/storage/$path" ] || missing+=$'\n'"file missing: $path"
done < <(psql_on kavri -At -c "select bucket_id || '/' || name from storage.objects")
if [ -z "$missing" ]; then pass "every demo picture has its file and its storage row"
else printf '%s\n' "$missing" >&2; fail "every demo picture has its file and its storage row"; fi

# 4. The behaviour checks.
for f in "$here"/checks/*.sql; do
  name=$(basename "$f" .sql)
  [ -z "$pattern" ] || [[ $name == *$pattern* ]] || continue
  if out=$(psql_on kavri -o /dev/null -f "$here/helpers.sql" -f "$f" 2>&1); then
    pass "$name"
  else
    printf '%s\n' "$out" >&2
    fail "$name"
  fi
done

exit $failed
