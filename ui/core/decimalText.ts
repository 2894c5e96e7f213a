// Measures shown with a fixed number of decimals: sizes, ratings, percentages, scales, drawing
// coordinates. Never amounts of money: those are integer cents and go through money.ts.
const formats = new Map<number, Intl.NumberFormat>()

/**
 * `value` rounded half away from zero to `digits` decimals as it is written (1.005 → "1.01"), without
 * grouping and without a sign on zero ("1.5" → "1.50").
 */
export function decimalText(value: number, digits: number): string {
  let format = formats.get(digits)
  if (!format) {
    format = new Intl.NumberFormat('en-US', { minimumFractionDigits: digits, maximumFractionDigits: digits, useGrouping: false })
    formats.set(digits, format)
  }
  const shown = format.format(value)
  return /^-0(?:\.0*)?$/.test(shown) ? shown.slice(1) : shown
}
