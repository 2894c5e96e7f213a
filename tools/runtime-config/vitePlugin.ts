// Puts the runtime configuration payload into the browser build as `__ORVANE_WEB_RUNTIME_PAYLOAD__`.
//
// Where the text comes from, first match wins:
//   ORVANE_RUNTIME_PAYLOAD_FILE   a payload file made by encode.ts (the Makefile passes the same file
//                                 to the host build, so both carry one text);
//   ORVANE_RUNTIME_CONFIG         a JSON configuration, encoded here;
//   otherwise                     default.json (the loopback stand-in), its key from ORVANE_STANDIN_KEY_DIR
//                                 or build/standin.
// Unit tests get an empty payload: they set their configuration themselves.
import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'
import type { Plugin } from 'vite'
import { buildRuntimePayload } from './payload.ts'

export function runtimeConfigPlugin(): Plugin {
  return {
    name: 'orvane-runtime-config',
    config(_config, env) {
      let payload = ''
      if (env.mode !== 'test' && !process.env.VITEST) {
        const payloadFile = process.env.ORVANE_RUNTIME_PAYLOAD_FILE
        payload = payloadFile
          ? readFileSync(resolve(payloadFile), 'utf8').trim()
          : buildRuntimePayload({
              configFile: process.env.ORVANE_RUNTIME_CONFIG || undefined,
              standinKeyDir: process.env.ORVANE_STANDIN_KEY_DIR || 'build/standin',
            })
      }
      return { define: { __ORVANE_WEB_RUNTIME_PAYLOAD__: JSON.stringify(payload) } }
    },
  }
}
