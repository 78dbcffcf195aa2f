#!/usr/bin/env bash
# The layer check: every #include of src/ runs down the layers (the table of allowed arrows
# and its reasons is in scripts/layer_table.py). Exits 1 and names each arrow against them.
#   scripts/check_layers.sh [SRC_DIR]     default: src/ of this checkout
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/layer_table.py "${1:-src}"
