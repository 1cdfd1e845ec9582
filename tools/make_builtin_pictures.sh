#!/bin/sh
# Draws the three built-in 200 x 150 pictures (res/picture_154.jpg, 155 and 156) with
# ImageMagick. They are committed; run this only to redraw them.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/res"

# 154: an evening sky over two soft hills, with a low sun.
convert -size 200x150 gradient:'#2b1055'-'#f28a3c' \
  \( -size 200x150 xc:none -fill '#ffd98a' -draw 'circle 132,92 132,70' -blur 0x6 \) -composite \
  \( -size 200x150 xc:none -fill '#3d1f4d' -draw 'ellipse 40,160 120,50 0,360' \
     -fill '#24123a' -draw 'ellipse 170,170 110,55 0,360' -blur 0x2 \) -composite \
  -strip -quality 88 "$out/picture_154.jpg"

# 155: a calm sea in blues and teals with rising soft bubbles.
convert -size 200x150 gradient:'#b8f1ff'-'#0b3d6b' \
  \( -size 200x150 xc:none -fill '#ffffff80' \
     -draw 'circle 40,110 40,96' -draw 'circle 80,70 80,62' -draw 'circle 150,40 150,22' \
     -draw 'circle 120,115 120,107' -draw 'circle 175,95 175,88' -blur 0x3 \) -composite \
  -strip -quality 88 "$out/picture_155.jpg"

# 156: a spring meadow, green below a pale sky, with diagonal bands of light.
convert -size 200x150 gradient:'#e9f7c8'-'#2e7d32' \
  \( -size 200x150 xc:none -fill '#fff7a060' -draw 'polygon 0,0 60,0 200,110 200,150 170,150 0,20' \
     -fill '#ffffff40' -draw 'polygon 90,0 130,0 200,50 200,75' -blur 0x5 \) -composite \
  \( -size 200x150 xc:none -fill '#1b5e20' -draw 'ellipse 100,170 140,50 0,360' -blur 0x3 \) -composite \
  -strip -quality 88 "$out/picture_156.jpg"
