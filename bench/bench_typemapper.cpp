// Mapping time of whole agent responses through the type mapper: the server
// route with every type definition already in the client's cache (no network
// at all), and the local route used when definitions cannot be fetched. Three
// answers: a rich-text answer, a list of 50 records, a nested object.
#include "BenchFixtures.h"
#include "agentservice/EventCoding.h"
#include "typemapping/FullTypeMapper.h"
#include "typemapping/TypeMappingAPI.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace Orivex;
using OrivexBench::FixtureNetwork;
using OrivexBench::typeMappingFixture;

namespace {

// Keeps one mapper together with its network and the answer to map. The mapper stays the same
// between calls of mapOnce, so definitions fetched by the first call can serve the later ones.
struct Setup {
    std::shared_ptr<FixtureNetwork> network = std::make_shared<FixtureNetwork>();
    std::shared_ptr<FullTypeMapper> mapper;
    OrivexResponse response;

    Setup(const char* answer, bool serverRoute) {
        // All four definitions are registered whichever answer is mapped. On the local route
        // nothing is registered, so the network has no definition to give.
        if (serverRoute) {
            network->bodies.insert(QStringLiteral("propertyType/flarion__richTextType"),
                                   typeMappingFixture(QStringLiteral("typedefs_text.json")));
            network->bodies.insert(QStringLiteral("propertyType/ns__AccountList"),
                                   typeMappingFixture(QStringLiteral("typedefs_records.json")));
            network->bodies.insert(QStringLiteral("propertyType/flarion__recordInfoType"),
                                   typeMappingFixture(QStringLiteral("typedefs_recordinfo_item.json")));
            network->bodies.insert(QStringLiteral("propertyType/ns__AccountSummary"),
                                   typeMappingFixture(QStringLiteral("typedefs_nested.json")));
        }
        auto credentials =
            std::make_shared<OrivexService::StaticCredentialProvider>(QMap<QString, QString>{});
        auto api = std::make_shared<TypeMappingAPI>(network, credentials, nullptr, nullptr,
                                                    QUrl(QStringLiteral("https://platform.example")));
        mapper = std::make_shared<FullTypeMapper>(api, nullptr, nullptr);
        const auto message = OrivexService::fromJson<OrivexService::AbstractResponseMessage>(
            QJsonDocument::fromJson(typeMappingFixture(QString::fromLatin1(answer))).object());
        response =
            OrivexResponse{QStringLiteral("event-1"), 0, QStringLiteral("trace"), message, std::nullopt};
    }

    // waitFor runs an event loop until the mapping task ends, so the call is synchronous and needs
    // the application object made in main.
    OrivexMessage mapOnce() {
        std::optional<OrivexMessage> message = QCoro::waitFor(mapper->map(response, {}));
        return *message;
    }
};

void mapResponse(benchmark::State& state, const char* answer, bool serverRoute) {
    // The library may call this function several times while it looks for an iteration count; each
    // call builds a new Setup and warms it again before timing.
    Setup setup(answer, serverRoute);
    const OrivexMessage warm = setup.mapOnce(); // fills the cache on the server route
    // A failed mapping can come back as an ordinary message whose first component carries the
    // error definition, so it has to be looked for here. Otherwise the loop would time the error
    // path.
    if (warm.components.isEmpty() ||
        warm.components.first().definition == QLatin1String("marvane/chatResponseError")) {
        state.SkipWithError("mapping failed");
        return;
    }
    // Taken after the warming call, so that call's own fetches do not count: if it made 2
    // requests, the total must still be 2 after the loop.
    const int requestsBefore = setup.network->requests;
    for (auto _ : state) {
        OrivexMessage message = setup.mapOnce();
        benchmark::DoNotOptimize(message);
    }
    // Only the server route promises a full cache. One extra request marks the whole run as an
    // error, since its time would include a fetch.
    if (serverRoute && setup.network->requests != requestsBefore)
        state.SkipWithError("a cache hit touched the network");
    state.counters["components"] = static_cast<double>(warm.components.size());
}

} // namespace

BENCHMARK_CAPTURE(mapResponse, server_cached_text, "answer_text.json", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mapResponse, server_cached_records50, "answer_records.json", true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mapResponse, server_cached_nested, "answer_nested.json", true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mapResponse, local_text, "answer_text.json", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mapResponse, local_records50, "answer_records.json", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mapResponse, local_nested, "answer_nested.json", false)->Unit(benchmark::kMicrosecond);

// Has its own main because mapOnce needs the application object. Initialize takes the library's
// flags out of argv, so an argument left over is unknown and ends the run with 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
