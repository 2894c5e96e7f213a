// Benchmarks of the key-value store, printed as `BENCH <name> <value> <unit>`:
//   kv_set_median_us, kv_set_p99_us  set_auth_storage_value through the command table, 10,000 writes
//   kv_list_1000_ms                  list_auth_storage_entries over 1,000 entries (median of 21)
// Runs on a temporary directory with the file key.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "store/commands.hpp"
#include "support.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[index];
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);
  using namespace store_test;
  const std::string value(120, 'v');

  {
    TempDir dir;
    Store store(file_key_options(dir.path()));
    // Loading the key before the first sample keeps its creation out of the timings.
    if (!store.load_key()) return 1;
    orvane::CommandTable table;
    orvane::register_store(table, store);
    std::vector<double> samples;
    samples.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      // Only 250 keys are used, so the first 250 writes insert and the other 9,750 overwrite. The
      // appended number makes each value new.
      orvane::Json args = {{"key", "setting_" + std::to_string(i % 250)}, {"value", value + std::to_string(i)}};
      const auto start = Clock::now();
      auto answer = call(table, "set_auth_storage_value", std::move(args));
      const auto end = Clock::now();
      if (!answer) {
        std::fprintf(stderr, "write failed: %s\n", answer.error().c_str());
        return 1;
      }
      samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::printf("BENCH kv_set_median_us %.1f us\n", percentile(samples, 0.5));
    std::printf("BENCH kv_set_p99_us %.1f us\n", percentile(samples, 0.99));
  }

  {
    TempDir dir;
    // A separate directory keeps the 250 settings written above out of the 1,000 entries expected
    // here.
    Store store(file_key_options(dir.path()));
    if (!store.load_key()) return 1;
    for (int i = 0; i < 1000; ++i) {
      if (!store.set_auth_storage_value("entry_" + std::to_string(i), value)) return 1;
    }
    orvane::CommandTable table;
    orvane::register_store(table, store);
    std::vector<double> samples;
    for (int run = 0; run < 21; ++run) {
      const auto start = Clock::now();
      auto answer = call(table, "list_auth_storage_entries", orvane::Json::object());
      const auto end = Clock::now();
      // A list of the wrong length ends the run, so its time is not reported.
      if (!answer || answer->size() != 1000) return 1;
      samples.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::printf("BENCH kv_list_1000_ms %.2f ms\n", percentile(samples, 0.5));
  }
  return 0;
}
