#!/bin/sh
# DSZ.COM for dialdex: hands the door's command tail to dosadapt, which runs
# Debian's lrzsz sz, sb or sx.
# dosadapt is looked for in DIALDEX_DOSADAPT, beside this script, then on PATH.
here=$(dirname "$0")
if [ -n "$DIALDEX_DOSADAPT" ]; then
  exec "$DIALDEX_DOSADAPT" dsz "$@"
elif [ -x "$here/dosadapt" ]; then
  exec "$here/dosadapt" dsz "$@"
else
  exec dosadapt dsz "$@"
fi
