#!/usr/bin/env bash
# Draws the built-in branding images of the demonstration organisation (app/assets/templates/kpw) with
# ImageMagick. The PNGs are committed; run this again only to change them. Letterheads and card bases
# leave their middle blank: template fields are printed there.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/app/assets/templates/kpw"
mkdir -p "$OUT"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
SERIF=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
ITALIC=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf
NAME="Shri Ostravel Youth Society (KPW)"
PLACE="Pelwari Nagar, Tolvandi (Mirvat) - demo organisation"
GREEN='#1B5E20'
SAFFRON='#E65100'
CREAM='#FFF8E1'
# No time stamps or other chunks that change from run to run.
PNG=(-strip -define png:exclude-chunks=date,time)

# A round seal: green ring, saffron centre, the initials.
convert -size 256x256 xc:none -fill "$GREEN" -draw 'circle 128,128 128,4' \
  -fill "$CREAM" -draw 'circle 128,128 128,18' -fill "$SAFFRON" -draw 'circle 128,128 128,34' \
  -font "$FONT" -pointsize 64 -fill white -gravity center -annotate +0+0 'KPW' "${PNG[@]}" "$OUT/logo.png"

# A pen stroke on a clear ground.
convert -size 420x140 xc:none -stroke '#0D47A1' -strokewidth 4 -fill none \
  -draw 'path "M 20,100 C 60,10 90,130 130,60 S 190,20 210,90 S 280,120 300,50 S 360,70 400,80"' \
  -draw 'line 40,118 380,112' "${PNG[@]}" "$OUT/signature.png"

# The seal again, pale, for behind a page.
convert -size 600x600 xc:none -fill 'rgba(27,94,32,0.10)' -draw 'circle 300,300 300,20' \
  -fill none -stroke 'rgba(230,81,0,0.12)' -strokewidth 10 -draw 'circle 300,300 300,60' \
  -stroke none -font "$FONT" -pointsize 150 -fill 'rgba(27,94,32,0.14)' -gravity center -annotate +0+0 'KPW' \
  "${PNG[@]}" "$OUT/watermark.png"

# Card bases at the card canvas (856 by 540).
convert -size 856x540 xc:white -fill "$GREEN" -draw 'rectangle 0,0 856,110' \
  -fill "$SAFFRON" -draw 'rectangle 0,110 856,122' -fill "$GREEN" -draw 'rectangle 0,500 856,540' \
  -font "$FONT" -pointsize 30 -fill white -gravity north -annotate +0+22 "$NAME" \
  -font "$FONT" -pointsize 18 -fill "$CREAM" -annotate +0+68 'STUDENT IDENTITY CARD' \
  -pointsize 15 -fill white -gravity south -annotate +0+10 "$PLACE" "${PNG[@]}" "$OUT/id_front.png"
convert -size 856x540 xc:"$CREAM" -fill "$GREEN" -draw 'rectangle 0,0 856,60' \
  -fill "$SAFFRON" -draw 'rectangle 0,60 856,68' -fill "$GREEN" -draw 'rectangle 0,480 856,540' \
  -font "$FONT" -pointsize 22 -fill white -gravity north -annotate +0+16 'If found, please return to' \
  -pointsize 18 -gravity south -annotate +0+20 "$NAME" "${PNG[@]}" "$OUT/id_back.png"

# A4 letterheads at twice the page's points (1190 by 1684): a band with the name, a rule, a footer.
letterhead() {
  local title=$1 file=$2 frame=${3:-}
  local draw=()
  if [ -n "$frame" ]; then
    draw=(-fill none -stroke "$SAFFRON" -strokewidth 14 -draw 'rectangle 30,30 1160,1654'
      -stroke "$GREEN" -strokewidth 4 -draw 'rectangle 56,56 1134,1628' -stroke none)
  fi
  convert -size 1190x1684 xc:white "${draw[@]}" -fill "$GREEN" -draw 'rectangle 80,80 1110,250' \
    -fill "$SAFFRON" -draw 'rectangle 80,250 1110,264' \
    -font "$SERIF" -pointsize 52 -fill white -gravity north -annotate +0+112 "$NAME" \
    -font "$FONT" -pointsize 26 -fill "$CREAM" -annotate +0+190 "$PLACE" \
    -font "$FONT" -pointsize 40 -fill "$GREEN" -annotate +0+300 "$title" \
    -fill "$GREEN" -draw 'rectangle 80,1560 1110,1570' \
    -font "$FONT" -pointsize 22 -fill '#555555' -gravity south -annotate +0+70 'kpw.example.org  |  office@kpw.example.org' \
    "${PNG[@]}" "$OUT/$file"
}
letterhead 'DONATION RECEIPT' donation_receipt.png
letterhead 'CERTIFICATE OF APPRECIATION' certificate.png frame
letterhead 'FEE RECEIPT' fee_slip.png
letterhead 'APPOINTMENT LETTER' appointment.png

# A poster for paying by UPI: the QR's place is marked, as the demo has no real payee.
convert -size 600x900 xc:"$CREAM" -fill "$GREEN" -draw 'rectangle 0,0 600,150' \
  -font "$FONT" -pointsize 44 -fill white -gravity north -annotate +0+30 'Donate by UPI' \
  -pointsize 22 -fill "$CREAM" -annotate +0+98 "$NAME" \
  -fill white -stroke "$GREEN" -strokewidth 6 -draw 'rectangle 110,200 490,580' -stroke none \
  -font "$FONT" -pointsize 40 -fill "$SAFFRON" -gravity center -annotate +0-60 'DEMO QR' \
  -gravity north -font "$FONT" -pointsize 28 -fill "$GREEN" -annotate +0+630 'kpw.donate@example.org' \
  -pointsize 20 -fill '#555555' -annotate +0+690 'Demonstration only - no payment is made' \
  "${PNG[@]}" "$OUT/upi_qr.png"
