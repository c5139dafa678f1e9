// Reading lessons: a script at the limit, a shipped lesson's link, and a
// link that would inflate to a gigabyte, which stops at the limit.
#include <benchmark/benchmark.h>

#include <string>

#include "host/lesson_source.h"
#include "pc/lesson_link.h"
#include "pc/replay_script.h"
#include "tests/host/deflate_streams.h"

namespace {

// A script of 16 MiB of moves, the most a script may hold.
void BM_ScriptAtTheLimit(benchmark::State& state) {
  std::string text;
  while (text.size() + 9 <= pc::kMaxScriptBytes) text += "move 1 1\n";
  for (auto _ : state) {
    const pc::ReplayScriptResult r = pc::ParseReplayScript(text, "limit.txt");
    if (!r.script) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.script->actions.bytes());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["held_bytes"] =
      static_cast<double>(pc::ParseReplayScript(text, "limit.txt").script->bytes());
}
BENCHMARK(BM_ScriptAtTheLimit)->Unit(benchmark::kMillisecond);

// The gigabyte bomb: inflated and read up to the limit, then refused.
void BM_GigabyteBombLink(benchmark::State& state) {
  const std::string data = pc::EncodeBase64Url(deflate_streams::GigabyteBomb());
  for (auto _ : state) {
    const pc::ReplayScriptResult r = host::InflateLessonData(data, pc::kLinkName);
    if (r.script) state.SkipWithError("the bomb was read");
    benchmark::DoNotOptimize(r.error.data());
  }
  state.counters["link_bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_GigabyteBombLink)->Unit(benchmark::kMillisecond);

// A lesson of the size that ships, by link.
void BM_LessonLink(benchmark::State& state) {
  const std::string lesson =
      "# A dipole: a positive and a negative charge\n"
      "charge 270 220 40\ncharge 370 220 -40\nbuild 20\nwait 2000\nbuild -20\n";
  const std::string link = pc::LessonLinkTo(host::DeflateLesson(lesson));
  for (auto _ : state) {
    const host::LoadedLesson r = host::LoadLesson(link);
    if (!r.result.script) state.SkipWithError(r.result.error.c_str());
    benchmark::DoNotOptimize(r.result.script->actions.bytes());
  }
}
BENCHMARK(BM_LessonLink);

}  // namespace
