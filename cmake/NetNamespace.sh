#!/bin/sh
# Runs a test program in a private network namespace (its own loopback, so
# servers it starts bind their ports without meeting anything else on the
# machine): "unshare -n" where allowed, else "unshare -rn" (a user
# namespace). ZR_NET_NAMESPACE tells the program which it got: 1 inside a
# private namespace, 0 on the machine's own network (where neither is
# allowed), where its tests take free ports on 127.0.0.1 instead.
if [ -z "$ZR_NET_NAMESPACE" ]; then
  for Option in -n -rn; do
    if unshare $Option ip link set lo up 2>/dev/null; then
      exec unshare $Option sh -c 'ip link set lo up && ZR_NET_NAMESPACE=1 exec "$0" "$@"' "$@"
    fi
  done
  ZR_NET_NAMESPACE=0
fi
export ZR_NET_NAMESPACE
exec "$@"
