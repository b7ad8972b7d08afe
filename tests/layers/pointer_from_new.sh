#!/usr/bin/env bash
# A typed pointer built from a new-expression (`KAM_X_ptr(new X)`, `KAM_X_ptr p{new X}`,
# `KAM_Ptr<X>(new X)`) adds a reference to the one the new object already holds, so the object is
# never freed. New objects enter a pointer by `Adopt` or by assignment. Lists every such construction
# in the C++ files below DIR and fails when there is one.
# Usage: pointer_from_new.sh DIR
set -uo pipefail
dir="$1"
found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' \
  '(KAM_[A-Za-z0-9_]+_ptr|KAM_Ptr[[:space:]]*<[^;()]*>)([[:space:]]+[A-Za-z_][A-Za-z0-9_]*)?[[:space:]]*[({][[:space:]]*new[[:space:]]' "$dir" |
  grep -vE '^[^:]+/build[^/]*/' || true)
if [ -n "$found" ]; then
  echo "pointer_from_new: a typed pointer built from a new object keeps an extra reference (use Adopt or assignment):"
  echo "$found"
  exit 1
fi
echo "pointer_from_new: none in $dir"
