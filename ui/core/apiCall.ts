// One server call read into a value: a failed request and an answer that does not read both become an
// `ApiError` carrying the server's message, or the caller's fallback text.
import { toApiError } from './envelope'
import type { HttpResponse } from './http'

export async function callApi<T>(fallback: string, request: () => Promise<HttpResponse>, read: (body: unknown) => T): Promise<T> {
  try {
    const response = await request()
    return read(response.data)
  } catch (error) {
    throw toApiError(error, fallback)
  }
}
