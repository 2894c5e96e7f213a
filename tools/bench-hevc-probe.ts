// Benchmark of the H.265 probe, printed as "BENCH <name> <value> <unit>":
//   hevc_probe_ms        probing a 50 MB MP4 whose movie box comes after the media data, over loopback
//                        from the stand-in, median of 7 runs after one warm-up
//   hevc_probe_requests  the ranged reads one probe makes
//
//   npx tsx tools/bench-hevc-probe.ts
import { startStandin } from '../standin/app.ts'
import { probeMp4Codec, type RangeFetch } from '../ui/chat/media/hevcSupport.ts'
import { bench, median } from './bench-support/pages.ts'

async function main(): Promise<void> {
  const standin = await startStandin({ port: 0, quiet: true })
  try {
    const url = `${standin.url}/standin-files/media/padded-hevc/${50 * 1024 * 1024}/bench.mp4`
    let requests = 0
    const fetcher: RangeFetch = (target, init) => {
      requests += 1
      return fetch(target, init)
    }
    const family = await probeMp4Codec(fetcher, url)
    if (family !== 'hevc') throw new Error(`probe answered ${family}`)
    const times: number[] = []
    let perProbe = 0
    for (let run = 0; run < 7; run += 1) {
      requests = 0
      const started = performance.now()
      await probeMp4Codec(fetcher, url)
      times.push(performance.now() - started)
      perProbe = Math.max(perProbe, requests)
    }
    bench('hevc_probe_ms', median(times), 'ms')
    bench('hevc_probe_requests', perProbe, 'count', 0)
  } finally {
    await standin.close()
  }
}

await main()
