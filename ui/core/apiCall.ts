// One server call read into a value: a failed request and an answer that does not read all become an
// `ApiError` carrying the server's message, or the caller's fallback text.
import { decodeData, toApiError } from './envelope'

/** Runs one server call; any failure becomes an ApiError with the server's message or `fallback`. */
export async function guardApi<T>(fallback: string, run: () => Promise<T>): Promise<T> {
  try {
    return await run()
  } catch (error) {
    throw toApiError(error, fallback)
  }
}

/** Runs one request and reads its whole body with `read`. */
export function callApi<T>(fallback: string, request: () => Promise<{ data: unknown }>, read: (body: unknown) => T): Promise<T> {
  return guardApi(fallback, async () => read((await request()).data))
}

/** Runs one request and reads the data of its envelope with `read`; a refusing envelope is a failure too. */
export function requestData<T>(fallback: string, request: () => Promise<{ data: unknown }>, read: (data: unknown) => T): Promise<T> {
  return callApi(fallback, request, (body) => read(decodeData(body, fallback)))
}
