// Compression of a 12-megapixel camera photo to the attachment size target
// (0.5 MB): scale to 1000 x 750, JPEG at falling quality until it fits.
// Reports the time per photo, the number of encode passes and the result size.
#include "input/ImageCompression.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Gradients with detail in 4 x 4 blocks, so the detail survives the scaling
// to 1000 x 750 (fine sensor noise averages away there): a plain picture
// fits at the first pass, a very detailed one walks down the quality ladder.
QImage cameraPhoto(int noise) {
    QImage image(4032, 3024, QImage::Format_RGB32);
    std::vector<int> blocks(size_t(image.width() / 4 + 1) * size_t(image.height() / 4 + 1));
    QRandomGenerator rng(42);
    for (int& b : blocks)
        b = noise ? int(rng.bounded(noise)) - noise / 2 : 0;
    const int stride = image.width() / 4 + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = blocks[size_t((y / 4) * stride + x / 4)];
            line[x] =
                qRgb(std::clamp(x * 255 / image.width() + n, 0, 255),
                     std::clamp(y * 255 / image.height() + n, 0, 255), std::clamp(160 - x / 40 + n, 0, 255));
        }
    }
    return image;
}

QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return bytes;
}

void compressToTarget(benchmark::State& state) {
    const QImage photo = cameraPhoto(int(state.range(0)));
    const QByteArray original = jpeg(photo);
    const Orivex::ImageConverterCompressor compressor(true, nullptr, nullptr);
    Orivex::ImageConverterCompressor::Stats stats;
    qint64 size = 0;
    for (auto _ : state) {
        const auto data = compressor.processImage(photo, original, 0.5, &stats);
        size = data ? data->size() : -1;
        benchmark::DoNotOptimize(size);
    }
    state.counters["passes"] = stats.encodePasses;
    state.counters["quality"] = stats.finalQuality;
    state.counters["bytes"] = double(size);
    state.counters["originalBytes"] = double(original.size());
}
BENCHMARK(compressToTarget)->Arg(0)->Arg(120)->Arg(255)->ArgName("noise")->Unit(benchmark::kMillisecond);

// The quality ladder's cost: the same detailed photo against tighter targets
// (0.5 MB is never reached by a 1000 x 750 JPEG at quality 0.5 here).
void qualityLadder(benchmark::State& state) {
    const QImage photo = cameraPhoto(255);
    const Orivex::ImageConverterCompressor compressor(true, nullptr, nullptr);
    Orivex::ImageConverterCompressor::Stats stats;
    const double targetMB = double(state.range(0)) / 1000.0;
    qint64 size = 0;
    for (auto _ : state) {
        const auto data = compressor.processImage(photo, std::nullopt, targetMB, &stats);
        size = data ? data->size() : -1;
    }
    state.counters["passes"] = stats.encodePasses;
    state.counters["quality"] = stats.finalQuality;
    state.counters["bytes"] = double(size);
}
BENCHMARK(qualityLadder)->Arg(200)->Arg(150)->Arg(50)->ArgName("targetKB")->Unit(benchmark::kMillisecond);

// From the picked file's bytes: decode on the UI thread, then compress.
void decodeAndCompress(benchmark::State& state) {
    const QByteArray original = jpeg(cameraPhoto(60));
    const Orivex::ImageConverterCompressor compressor(true, nullptr, nullptr);
    Orivex::ImageConverterCompressor::Stats stats;
    for (auto _ : state) {
        QImage decoded;
        decoded.loadFromData(original);
        benchmark::DoNotOptimize(compressor.processImage(decoded, original, 0.5, &stats));
    }
    state.counters["passes"] = stats.encodePasses;
}
BENCHMARK(decodeAndCompress)->Unit(benchmark::kMillisecond);

// A repeated attachment of the same original: one SHA-256 and a lookup.
void duplicateLookup(benchmark::State& state) {
    const QImage photo = cameraPhoto(60);
    const QByteArray original = jpeg(photo);
    auto manager = std::make_shared<Orivex::ImageDeduplicationManager>(15, nullptr);
    const Orivex::ImageConverterCompressor compressor(true, manager, nullptr);
    compressor.processImage(photo, original, 0.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(compressor.processImage(photo, original, 0.5));
}
BENCHMARK(duplicateLookup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
