// The colour-scale script: tn.color(request) sets request.colors to the eleven shades 50 ... 950 of
// request.color, a "#rrggbb" text standing at shade index request.brightness (0 for 50 ... 10 for 950).
//
// The shades follow a lightness ramp in OKLCH shaped like Tailwind's palettes, anchored so that the given
// colour sits unchanged at its index: lighter shades move towards white, darker ones towards black, in the
// proportions of the reference ramp (the mean OKLCH lightness of Tailwind 3's 22 palettes per shade). Chroma follows the reference profile relative to the anchor and is
// reduced where a shade would leave the sRGB gamut; the hue stays.
import { clampChroma, formatHex, modeLrgb, modeOklab, modeOklch, modeRgb, useMode } from 'culori/fn';

// Only the colour spaces the ramp passes through are registered, so the bundle stays small.
useMode(modeRgb);
useMode(modeLrgb);
useMode(modeOklab);
const oklch = useMode(modeOklch);

const referenceLightness = [0.979, 0.955, 0.910, 0.847, 0.750, 0.653, 0.563, 0.482, 0.407, 0.353, 0.246];
const referenceChroma = [0.10, 0.23, 0.44, 0.68, 0.90, 1.00, 0.98, 0.88, 0.73, 0.61, 0.44];

function scale(hex, index) {
  const anchor = oklch(hex);
  if (!anchor) return undefined;
  const l = Math.min(Math.max(anchor.l, 0), 1);
  const c = anchor.c || 0;
  const h = anchor.h;
  const refL = referenceLightness[index];
  const refC = referenceChroma[index];
  const colors = [];
  for (let i = 0; i < 11; i++) {
    if (i === index) {
      colors.push(formatHex(hex));
      continue;
    }
    let lightness;
    if (i < index) lightness = l + ((referenceLightness[i] - refL) / (1 - refL)) * (1 - l);
    else lightness = l - ((refL - referenceLightness[i]) / refL) * l;
    const chroma = refC > 0 ? c * (referenceChroma[i] / refC) : c;
    const shade = clampChroma({ mode: 'oklch', l: lightness, c: chroma, h }, 'oklch');
    colors.push(formatHex(shade));
  }
  return colors;
}

tn.color = function (request) {
  const index = Number(request.brightness);
  if (!Number.isInteger(index) || index < 0 || index > 10) return;
  const colors = scale(String(request.color), index);
  if (colors) request.colors = colors;
};
