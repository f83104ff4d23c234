#!/usr/bin/env bash
# Set-up, build, then play the show. With a display and a sound device it runs
# in real time in a window with sound; otherwise headless in fixed step at 60
# frames per second, rendering off-screen and writing the mix and the trace to
# Saved/. The show ends at
# its programme's Quit step with exit code 0. Extra arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash Scripts/setup.sh
bash Scripts/build.sh release

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }
has_sound_device() {
  compgen -G "/dev/snd/pcmC*D*p" >/dev/null && return 0
  local run="${XDG_RUNTIME_DIR:-}"
  [ -n "$run" ] && { [ -S "$run/pulse/native" ] || [ -S "$run/pipewire-0" ]; } && return 0
  command -v pactl >/dev/null 2>&1 && pactl info >/dev/null 2>&1 && return 0
  return 1
}

mkdir -p Saved
trace="$PWD/Saved/show.trace.jsonl"
wav="$PWD/Saved/show.wav"
args=(-trace="$trace")
if has_display && has_sound_device; then
  mode=window
else
  mode=headless
  rm -f "$wav"
  # Frames render off-screen, small unless a size is given; pass
  # -dumpframes=DIR to keep them as PNG files.
  args+=(-fps=60 -audiofile="$wav" -RenderOffscreen)
  case " $* " in
    *" -ResX="* | *" -ResY="*) ;;
    *) args+=(-ResX=320 -ResY=180) ;;
  esac
fi
# A safety net: a show that never reaches its Quit step stops after 300 s of
# game time (exit code 2) instead of running for ever.
case " $* " in
  *" -maxframes="* | *" -maxseconds="*) ;;
  *) [ "$mode" = headless ] && args+=(-maxframes=18000) || args+=(-maxseconds=300) ;;
esac

echo "play.sh: playing the show ($mode)"
rc=0
build/release/bin/brinefold "${args[@]}" "$@" || rc=$?
echo "play.sh: trace: $trace"
[ "$mode" = headless ] && [ -f "$wav" ] && echo "play.sh: sound: $wav"
if [ "$rc" = 2 ]; then
  echo "play.sh: the show stopped at its safety limit before its Quit step" >&2
elif [ "$rc" != 0 ]; then
  echo "play.sh: the show failed with exit code $rc" >&2
fi
exit "$rc"
