// The pay QR code as a PNG data URL: width 440, one module of margin, error correction M. The generator
// is loaded when the first code is drawn.
export async function renderPayQr(text: string): Promise<string> {
  const QRCode = await import('qrcode')
  return QRCode.toDataURL(text, { type: 'image/png', errorCorrectionLevel: 'M', margin: 1, width: 440 })
}
