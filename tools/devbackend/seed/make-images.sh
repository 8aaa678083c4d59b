#!/usr/bin/env bash
# Makes the demo pictures under storage/ (plain coloured cards with a label). The pictures are
# committed; run this only to change them. Needs ImageMagick's convert.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/storage
font=DejaVu-Sans-Bold

card() { # bucket/path  colour  label  [size]
  local file=$out/$1 size=${4:-480x360}
  mkdir -p "$(dirname "$file")"
  convert -size "$size" "gradient:$2-#1f2937" -gravity center -fill white -font "$font" \
    -pointsize 40 -annotate +0+0 "$3" -strip -quality 72 "$file"
}

while read -r name colour label; do
  card "product-images/demo/$name.jpg" "$colour" "${label//_/ }"
done <<'LIST'
phone #2563eb Smartphone
laptop #4f46e5 Laptop
headphones #7c3aed Headphones
tv #0891b2 Smart_TV
camera #0f766e Camera
watch #b45309 Watch
sofa #a16207 Sofa
dress #db2777 Dress
sneakers #dc2626 Sneakers
car #475569 Car
bicycle #16a34a Bicycle
blender #ea580c Blender
handbag #be185d Handbag
tablet #1d4ed8 Tablet
maize #ca8a04 Maize_flour
football #15803d Football
plumbing #0369a1 Plumbing
photography #6d28d9 Photography
cleaning #0d9488 Cleaning
webdesign #4338ca Web_design
tutoring #b91c1c Tutoring
villa #0e7490 Villa
apartment #1e40af Apartment
land #65a30d Land
office #334155 Office
house #9a3412 House
shop-cover #be123c Amani_Fashion
shop-interior #9f1239 Inside_the_shop
cafe-cover #92400e Jambo_Cafe
cafe-inside #78350f Coffee_bar
promo #f59e0b Big_Sale
LIST

card product-images/demo/shop-logo.jpg '#e11d48' AF 256x256
card product-images/demo/cafe-logo.jpg '#b45309' JC 256x256

# Profile pictures sit where the app puts them: avatars/<user id>/avatar.jpg
while read -r id colour initials; do
  card "avatars/$id/avatar.jpg" "$colour" "$initials" 256x256
done <<'LIST'
00000000-0000-4000-8000-000000000001 #111827 AD
00000000-0000-4000-8000-000000000002 #2563eb AN
00000000-0000-4000-8000-000000000003 #16a34a BO
00000000-0000-4000-8000-000000000004 #0e7490 CH
00000000-0000-4000-8000-000000000005 #7c3aed DK
00000000-0000-4000-8000-000000000006 #db2777 EN
LIST
