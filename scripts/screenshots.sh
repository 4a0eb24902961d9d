#!/usr/bin/env bash
# Screenshots of the setup wizard, for a person to look at: the example installer run on a
# fresh machine image under an X server of its own and driven by keys and clicks
# (testing/view/drive_wizard.sh). Writes license.png, accepted.png, summary.png, progress.png
# (taken while the installation runs), done.png and restart.png into OUT (default
# build/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
bash scripts/build.sh
export PATH="$top/build/bin:$PATH"
out="$(mkdir -p "${1:-build/screenshots}" && cd "${1:-build/screenshots}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The example, with a filter installer that holds the run for a moment so that the progress
# page can be taken mid-run.
bash examples/build_example.sh "$work/example" >/dev/null
config="$work/example/glaven"
sed -i 's|^exec |[ -n "$WIZARD_RUN_MARK" ] \&\& : > "$WIZARD_RUN_MARK" \&\& sleep 2\nexec |' \
  "$config/files/NDISInst.exe"
(cd "$config" && glaven-pack build . --output "$work/setup" >/dev/null)

export GLAVEN_MACHINE="$work/machine" HOME="$work" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
export WIZARD_RUN_MARK="$work/filter_started"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash testing/view/drive_wizard.sh "$work/setup.exe" no "$out" "$WIZARD_RUN_MARK"
echo "exit code of the installer: $(cat "$out/exit_code.txt")"
ls "$out"/*.png
