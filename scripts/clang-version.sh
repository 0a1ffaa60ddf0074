# The clang-format and clang-tidy version the checks use on this Debian release, one
# pinned version per release (both format the tree alike): sourced by install-deps.sh,
# check-format.sh and check-tidy.sh. CLANG_VERSION picks another.
# shellcheck shell=bash
if [ -z "${CLANG_VERSION:-}" ]; then
  case "$(. /etc/os-release && echo "${VERSION_ID:-}")" in
    12) CLANG_VERSION=14 ;;
    13) CLANG_VERSION=19 ;;
    *)
      echo "$(basename "$0"): no clang version is pinned for this release; set CLANG_VERSION" >&2
      exit 2
      ;;
  esac
fi
