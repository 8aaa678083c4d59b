-- Helpers of the schema checks. Each check file runs after this one in the same session, inside the
-- transaction opened here; the checks end with "rollback".
\set ON_ERROR_STOP 1
set client_min_messages = warning;
begin;

-- Demo user n (1 admin, 2 Amina, 3 Brian, 4 Chloe, 5 David, 6 Esther) as it appears in ids.
create function pg_temp.u(p_n int) returns text language sql immutable as $$
  select '00000000-0000-4000-8000-' || lpad(p_n::text, 12, '0') $$;
create function pg_temp.id(p_kind text, p_n int) returns text language sql immutable as $$
  select p_kind || '0000000-0000-4000-8000-' || lpad(p_n::text, 12, '0') $$;

-- Act as the server does for a request with a user's access token / with the publishable key.
create function pg_temp.login(p_n int) returns void language plpgsql as $$
begin
  perform set_config('role', 'none', true);
  perform set_config('request.jwt.claims',
                     json_build_object('sub', pg_temp.u(p_n), 'role', 'authenticated', 'aud', 'authenticated')::text, true);
  perform set_config('request.jwt.claim.sub', pg_temp.u(p_n), true);
  perform set_config('role', 'authenticated', true);
end $$;
create function pg_temp.guest() returns void language plpgsql as $$
begin
  perform set_config('role', 'none', true);
  perform set_config('request.jwt.claims', '{"role": "anon"}', true);
  perform set_config('request.jwt.claim.sub', '', true);
  perform set_config('role', 'anon', true);
end $$;
create function pg_temp.owner() returns void language plpgsql as $$
begin
  perform set_config('role', 'none', true);
  perform set_config('request.jwt.claims', '', true);
  perform set_config('request.jwt.claim.sub', '', true);
end $$;

-- Runs p_sql and insists that it fails with SQLSTATE p_state (and, if given, a message holding p_text).
create function pg_temp.fails(p_sql text, p_state text, p_text text default null) returns void
language plpgsql as $$
begin
  begin
    execute p_sql;
  exception when others then
    if sqlstate <> p_state then
      raise exception 'expected SQLSTATE % from [%], got %: %', p_state, p_sql, sqlstate, sqlerrm;
    end if;
    if p_text is not null and position(p_text in sqlerrm) = 0 then
      raise exception 'expected message "%" from [%], got "%"', p_text, p_sql, sqlerrm;
    end if;
    return;
  end;
  raise exception 'expected SQLSTATE % from [%], but it succeeded', p_state, p_sql;
end $$;

-- Runs a write and returns how many rows it changed.
create function pg_temp.changed(p_sql text) returns bigint language plpgsql as $$
declare n bigint;
begin
  execute p_sql;
  get diagnostics n = row_count;
  return n;
end $$;
