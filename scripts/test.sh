#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a throwaway PostgreSQL
# server for the database tests, runs every test, and stops the server again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --test
"$root/scripts/build.sh"
build=${JXC_BUILD_DIR:-$root/build}

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
pgdir=""
tmpdir=""
clean_up() {
  if [[ -n "$pgdir" ]]; then
    runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pgdir"
  fi
  if [[ -n "$tmpdir" ]]; then
    rm -rf "$tmpdir"
  fi
}
trap clean_up EXIT

# The tests' own folders (each program's temporary program folder with its SQLite books, a
# test's own server) go in memory when the machine has a RAM file system with room to
# spare: the tests commit synced as the program does, and on a busy disk the waits for
# those syncs were most of an SQLite run's time. The program makes the same calls there (a
# test that counts syncs counts them in its own file layer); only the wait for the disk
# goes. JXC_TEST_TMPDIR names another folder (an empty value: the system's temp folder).
if [[ -z "${JXC_TEST_TMPDIR+set}" ]]; then
  shm_free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR==2 {print $4}')
  if [[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs && -w /dev/shm && ${shm_free:-0} -ge 4194304 ]]; then
    tmpdir=$(mktemp -d /dev/shm/jxc_tests.XXXXXX)
    export TMPDIR=$tmpdir
  fi
elif [[ -n "$JXC_TEST_TMPDIR" ]]; then
  export TMPDIR=$JXC_TEST_TMPDIR
fi

if [[ -n "$pgbin" && $(id -u) -eq 0 ]]; then
  pgdir=$(mktemp -d /tmp/jxc_pg.XXXXXX)
  chown postgres "$pgdir"
  runuser -u postgres -- "$pgbin/initdb" -D "$pgdir/data" -A trust -U postgres \
      --locale=C.UTF-8 -E UTF8 >/dev/null
  # A random port; another run on this machine may hold it, so try a few. The server is
  # thrown away after the run, so it need not survive a crash: no flush to the disk, no
  # wait for the log at a commit, no whole pages in the log after each checkpoint (every
  # DROP DATABASE of the tests' fresh databases makes one), no log kept for a replica, and
  # no autovacuum: its workers, each a new server process, visited the run's hundreds of
  # databases that live for seconds, work thrown away, and sat in the sessions a test counts.
  throwaway="-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c wal_level=minimal -c max_wal_senders=0"
  throwaway+=" -c autovacuum=off"
  # A statement the program prepares is planned once, for any values, and that plan kept,
  # rather than planned again for the values of each of its first five runs: the answers
  # are the same either way, and on the tests' small books, where a session runs most
  # statements only a few times, that planning was a third of the server's work in the
  # heaviest database tests.
  throwaway+=" -c plan_cache_mode=force_generic_plan"
  started=""
  for attempt in 1 2 3 4 5; do
    port=$(( 20000 + RANDOM % 20000 ))
    if runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -w \
        -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c max_connections=200 $throwaway" \
        start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  if [[ -z "$started" ]]; then
    echo "Could not start the test PostgreSQL server:"; cat "$pgdir/log"; exit 1
  fi
  export JXC_TEST_PG="host=127.0.0.1 port=$port user=postgres"
  # The server goes with the run: its programs may leave a business template on it for
  # each other (tests/common/testenv.cpp), made once rather than once a program.
  export JXC_TEST_PG_THROWAWAY=1
else
  echo "No PostgreSQL server for the tests (needs root and the postgresql package): its runs skip."
fi

cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${JXC_JOBS:-$(nproc)}" "$@"
