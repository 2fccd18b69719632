#!/usr/bin/env bash
# Two full copies of the main window, each in its own network namespace and
# Wine prefix, joined by a virtual Ethernet pair: copy A scans (broadcast),
# lists B's folders and merges B's keywords into its catalogue.
#   two_copies.sh <build folder> <source folder>
# Needs root (network namespaces); exits 77 (skipped) where they are not
# allowed.
set -uo pipefail
build=$1
root=$2
if [ "$(id -u)" != 0 ] || ! unshare -n true 2>/dev/null; then
  echo "network namespaces are not allowed here: skipped"
  exit 77
fi
tag=$$
ns_a=svsync-a-$tag ns_b=svsync-b-$tag
work=$(mktemp -d /tmp/svsync-XXXXXX)
mkdir -p "$work/a" "$work/b"
cleanup() {
  touch "$work/b/stop"
  for p in a b; do WINEPREFIX=$build/wine/netns-$p wineserver -k >/dev/null 2>&1; done
  ip netns del "$ns_a" 2>/dev/null
  ip netns del "$ns_b" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$ns_a" && ip netns add "$ns_b" || exit 1
ip link add "sva$tag" type veth peer name "svb$tag" || exit 1
ip link set "sva$tag" netns "$ns_a"
ip link set "svb$tag" netns "$ns_b"
ip -n "$ns_a" addr add 10.75.20.1/24 dev "sva$tag"
ip -n "$ns_b" addr add 10.75.20.2/24 dev "svb$tag"
for ns in "$ns_a" "$ns_b"; do ip -n "$ns" link set lo up; done
ip -n "$ns_a" link set "sva$tag" up
ip -n "$ns_b" link set "svb$tag" up
# The scan's broadcast to 255.255.255.255 leaves by the default route.
ip -n "$ns_a" route add default dev "sva$tag"
ip -n "$ns_b" route add default dev "svb$tag"

for p in a b; do "$root/scripts/wine-prefix" "$build/wine/netns-$p" null >/dev/null || exit 1; done
run() {  # run NAMESPACE PREFIX ARGS...
  local ns=$1 p=$2
  shift 2
  ip netns exec "$ns" env WINEPREFIX="$build/wine/netns-$p" "$root/scripts/wine-run" "$build/bin/sync_copy.exe" "$@"
}
# Each copy's output in a file: under Wine a copy that faults may still exit
# with 0, so the run also needs the asking copy's closing "OK" and no report
# of an unhandled exception from either.
run "$ns_b" b answer "Z:${work//\//\\}\\b" >"$work/answer.log" 2>&1 &
answerer=$!
run "$ns_a" a ask "Z:${work//\//\\}\\a" 10.75.20.2 >"$work/ask.log" 2>&1
rc=$?
touch "$work/b/stop"
wait "$answerer"
cat "$work/ask.log" "$work/answer.log"
. "$root/scripts/wine-faults"
if wine_faulted "$work/ask.log" "$work/answer.log"; then
  echo "two_copies: a copy faulted"
  exit 1
fi
[ "$rc" = 0 ] || exit $rc
grep -aqE $'^OK\r?$' "$work/ask.log" || { echo "two_copies: the asking copy ended without its OK"; exit 1; }
exit 0
