# Sourced by scripts/demo and scripts/test: installs the Debian packages of
# the named lists in scripts/packages/ that are missing, so both commands
# install from the same lists.
install_missing_packages() {
  local lists_dir list package
  lists_dir="$(dirname "${BASH_SOURCE[0]}")/../packages"
  local missing=()
  for list in "$@"; do
    while read -r package || [ -n "$package" ]; do
      package=${package%%#*}
      package=${package//[[:space:]]/}
      [ -n "$package" ] || continue
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done <"$lists_dir/$list.txt"
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  # Through env: sudo would drop the variable from the environment.
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
