# Sourced by the scripts that start programs (an X server, the test runner): each program they
# start ends with the script, however the script ends. The usual ends (TERM, INT, HUP) reach
# the program the script waits for as SIGTERM (a program started in the background of a script
# ignores SIGINT, so Ctrl+C alone would not stop it); when the script itself is killed outright
# (SIGKILL from a time limit), the kernel sends each program SIGTERM (setpriv's parent-death
# signal, where util-linux has it).
#
#   start_tied COMMAND...   starts COMMAND in the background, tied; its process id in $tied_pid
#   run_tied COMMAND...     runs COMMAND tied and waits for it; answers its exit status

if setpriv --pdeathsig TERM true 2>/dev/null; then
  tie_prefix=(setpriv --pdeathsig TERM)
else
  tie_prefix=()
fi

start_tied() {
  # A background command reads the script's own input (not /dev/null) unless redirected.
  "${tie_prefix[@]}" "$@" <&0 &
  tied_pid=$!
}

run_tied() {
  start_tied "$@"
  waited_pid=$tied_pid
  trap 'kill -TERM "$waited_pid" 2>/dev/null || true' TERM INT HUP
  local status=0
  wait "$waited_pid" || status=$?
  # A signal passed on ends the wait early: wait again until the command itself has ended.
  while kill -0 "$waited_pid" 2>/dev/null; do
    status=0
    wait "$waited_pid" || status=$?
  done
  trap - TERM INT HUP
  return "$status"
}
