#!/usr/bin/env bash
# Renders each manual page with every groff warning turned on; any warning,
# or a page missing, fails. Without groff the check is skipped, loudly.
set -uo pipefail
dir=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "groff is not installed: manual pages not checked (scripts/deps.sh installs it)"
  exit 77
fi
status=0
for page in quarn.1 quarnbin.1 quarnhost.1; do
  if [ ! -f "$dir/$page" ]; then
    echo "$page: missing"
    status=1
    continue
  fi
  # -t: the pages ask for tbl in their first line, as man does on its own.
  # Rendered for print and for a terminal of 80 columns, as man shows it.
  warnings=$(groff -t -man -ww -z "$dir/$page" 2>&1
             groff -t -man -Tutf8 -rLL=78n -ww -z "$dir/$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  else
    echo "$page: clean"
  fi
done
exit $status
