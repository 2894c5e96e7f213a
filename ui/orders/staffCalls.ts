// The pieces both staff workbench repositories build their calls from. Every failure leaves as an
// ApiError with the server's message or the operation's fallback text, and query fields that are null,
// undefined or blank text stay out of the request, so the server applies its own defaults to them.
import { callApi } from '@/core/apiCall'
import { ApiError, asObject, decodeData } from '@/core/envelope'
import { http } from '@/core/http'

type Plain = Record<string, unknown>

/** A copy without the fields that are null, undefined or empty text. */
export function compactFields(fields: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== null && value !== undefined && !(typeof value === 'string' && value.trim() === '')))
}

/** Reads an answer whose data is one record; an answer without it fails with the fallback text. */
export function dataObject<T>(fallback: string, reader: (o: Plain) => T) {
  return (raw: unknown): T => {
    const data = asObject(decodeData(raw, fallback))
    if (!data) throw new ApiError(fallback)
    return reader(data)
  }
}

/** Reads an answer that only says whether the call succeeded. */
export function noData(fallback: string) {
  return (raw: unknown): void => {
    decodeData(raw, fallback)
  }
}

/** A GET whose query leaves out the empty fields. */
export function getCompact<T>(fallback: string, path: string, params: Record<string, unknown> | undefined, read: (raw: unknown) => T): Promise<T> {
  return callApi(fallback, () => http.get(path, params ? { params: compactFields(params) } : undefined), read)
}
