#!/usr/bin/env bash
# Installs the pinned packages of the JS client tests into the given build folder from the lock
# file, once per lock file (the registry is reached only when the lock changes or on a fresh build).
set -euo pipefail
cd "$1"
stamp=node_modules/.kavri-lock.sha1
want=$(sha1sum package-lock.json | cut -c1-40)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "JS test packages: up to date"
  exit 0
fi
npm ci --loglevel=error
echo "$want" >"$stamp"
echo "JS test packages: installed"
