// Game logic costs: building the pool of all packs, and presenting one turn.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Scripts/PhraseMaker.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/TurnManager.h"
#include "apps/runner/ScriptRunner.h"
#include "scenes/Scenes.h"

namespace {

struct Bench {
    headless::Backend backend;
    explicit Bench(bool draw) : backend(options()) {
        backend.engine().setDrawing(draw);
        runner::setSharedState({"Alice", "Bob", "Chloé", "Dan", "Eve"},
                               {"Tout doux", "No Limit", "Culture G"});
        scenes::start(backend.engine(), "Play");
        backend.frame(0);
    }
    static headless::Backend::Options options() {
        headless::Backend::Options o;
        o.saveDir = (std::filesystem::temp_directory_path() / "brindel-bench").string();
        o.keepRecords = false;
        return o;
    }
};

void BM_BuildPoolOfAllPacks(benchmark::State& state) {
    Bench b(false);
    auto pm = std::dynamic_pointer_cast<PhraseManager>(b.backend.engine().find("PhraseManager"));
    for (auto _ : state) {
        pm->ModeList.clear();
        pm->TurnManager.reset(); // build only: no turn
        pm->CreateModeList();
        benchmark::DoNotOptimize(pm->ModeList.data());
    }
    state.counters["entries"] = double(pm->ModeList.size());
}
BENCHMARK(BM_BuildPoolOfAllPacks);

void BM_FillCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        PhraseMaker maker;
        maker.Start();
        benchmark::DoNotOptimize(maker.PhraseList.data());
    }
}
BENCHMARK(BM_FillCatalogue);

// One judgement and the next turn presented (player, prompt, hidden panel), without drawing.
void BM_PresentOneTurn(benchmark::State& state) {
    Bench b(false);
    auto tm = std::dynamic_pointer_cast<TurnManager>(b.backend.engine().find("TurnManager"));
    for (auto _ : state) {
        if (tm->gameOver) {
            state.PauseTiming();
            tm->playerList.clear();
            tm->gameOver = false;
            tm->GetScripts();
            tm->InitializeGame();
            state.ResumeTiming();
        }
        tm->turnShownFor = TurnManager::kJudgeAfter; // as if on screen long enough: only the turn is timed
        tm->Valide();
    }
}
BENCHMARK(BM_PresentOneTurn);

} // namespace

BENCHMARK_MAIN();
