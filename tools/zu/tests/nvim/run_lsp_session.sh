#!/bin/sh
# Runs the neovim session against zu lsp; status 77 (skipped) without nvim.
# Usage: run_lsp_session.sh ZU_BINARY FIXTURE SCRATCH
command -v nvim >/dev/null 2>&1 || { echo "nvim is not installed: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
# The editor's own files and the server's cache both go to the scratch folder.
XDG_CACHE_HOME=$scratch/cache XDG_STATE_HOME=$scratch/state XDG_DATA_HOME=$scratch/data \
XDG_CONFIG_HOME=$scratch/config ZU_BINARY=$1 ZU_LSP_FIXTURE=$2 \
  timeout 90 nvim --headless -u NONE -i NONE -n -c "luafile $here/lsp_session.lua" </dev/null
status=$?
rm -rf "$scratch"
exit $status
