#!/usr/bin/env bash
# Draws the web page's app icons (src/platform/web/icon-*.png) with
# ImageMagick: the numbers 1 to 49 as a 7 x 7 sieve, the primes lit. The
# PNGs are committed; run this again only to change them. The files carry
# no dates or other metadata, so the same ImageMagick draws the same bytes.
#   icon-192.png, icon-512.png   rounded square, transparent corners
#   icon-maskable-512.png        full-bleed square, the sieve inside the
#                                central circle of 40 % radius that every
#                                mask keeps
set -euo pipefail
out=$(cd "$(dirname "$0")/../src/platform/web" && pwd)

BACKGROUND='#1b1b1b'
LIT='#f2b632'
DIM='#3c3c3c'
PRIMES=' 2 3 5 7 11 13 17 19 23 29 31 37 41 43 47 '

# draw SIZE GRID_PX FULL_BLEED OUTPUT
draw() {
  local size=$1 grid=$2 full=$3 output=$4
  local cell=$((grid / 7)) gap=$((grid / 7 / 6))
  local origin=$(((size - 7 * cell) / 2))
  local commands=()
  if [ "$full" = 1 ]; then
    commands+=(-fill "$BACKGROUND" -draw "rectangle 0,0 $((size - 1)),$((size - 1))")
  else
    local radius=$((size * 3 / 16))
    commands+=(-fill "$BACKGROUND" -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) $radius,$radius")
  fi
  for row in 0 1 2 3 4 5 6; do
    for column in 0 1 2 3 4 5 6; do
      local n=$((row * 7 + column + 1)) fill=$DIM
      [[ $PRIMES == *" $n "* ]] && fill=$LIT
      local x=$((origin + column * cell + gap)) y=$((origin + row * cell + gap))
      commands+=(-fill "$fill" -draw "rectangle $x,$y $((x + cell - 2 * gap - 1)),$((y + cell - 2 * gap - 1))")
    done
  done
  convert -size "${size}x${size}" xc:none "${commands[@]}" -strip \
    -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt "PNG32:$output"
}

draw 192 140 0 "$out/icon-192.png"
draw 512 378 0 "$out/icon-512.png"
draw 512 280 1 "$out/icon-maskable-512.png"
