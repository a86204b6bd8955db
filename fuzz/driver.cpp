// Stand-in for libFuzzer where the compiler has none: runs every seed file,
// then random mutations of them, bounded by count and time. Takes the same
// flags as libFuzzer (-runs=N, -max_total_time=S, -seed=N) and folders of
// seeds; the first folder is where libFuzzer keeps new inputs, unused here
// except as another source of seeds.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Pieces of both grammars, so that mutations reach past the first token.
const char *const kTokens[] = {"(", ")", " And ", " Or ", "Not ", " Like ", " Is Null", " Is Not Null", "=", "<>",
                               "<=", ">=", "'", "''", "[", "]", "%", "_", "-", ".", "1e9", "Qty", "Code",
                               "BillDate", "'2026-01-05'", "Provider=", "PostgreSQL;", "SQLite;", "Data Source=",
                               "Initial Catalog=", "User ID=", "Password=", "\"", "\"\"", ";", "\n", "\r\n",
                               "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", ":", ":5432", ":abc", "[oledb]",
                               "F01", "P.F50", "E.IsMarried", "IIF(", "ROUND(", "MIN(", ",", "*", "/", "+", "0"};

void run(const QByteArray &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}

QByteArray mutate(QByteArray in, const QList<QByteArray> &seeds, std::mt19937_64 &rng)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    const int steps = 1 + int(pick(4));
    for (int s = 0; s < steps; ++s) {
        const qsizetype at = qsizetype(pick(size_t(in.size()) + 1));
        switch (pick(7)) {
        case 0:   // flip a bit
            if (!in.isEmpty())
                in[at % in.size()] = char(in[at % in.size()] ^ (1 << pick(8)));
            break;
        case 1:   // a random byte
            in.insert(at, char(rng()));
            break;
        case 2:   // drop a run
            in.remove(at, qsizetype(pick(8)) + 1);
            break;
        case 3:   // a token of the grammars
        case 4:
            in.insert(at, kTokens[pick(std::size(kTokens))]);
            break;
        case 5: {   // splice with another seed
            const QByteArray &other = seeds[qsizetype(pick(size_t(seeds.size())))];
            in = in.left(at) + other.mid(qsizetype(pick(size_t(other.size()) + 1)));
            break;
        }
        case 6:   // repeat a run: deep nesting, long lists
            if (!in.isEmpty()) {
                const QByteArray run = in.mid(at % in.size(), qsizetype(pick(6)) + 1);
                in.insert(at, run.repeated(qsizetype(pick(2000)) + 1));
            }
            break;
        }
    }
    return in.left(1 << 20);
}

} // namespace

int main(int argc, char **argv)
{
    long long runs = 10000;
    double seconds = 10;
    unsigned long long seed = std::random_device{}();
    QList<QByteArray> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            runs = std::atoll(argv[i] + 6);
        } else if (std::strncmp(argv[i], "-max_total_time=", 16) == 0) {
            seconds = std::atof(argv[i] + 16);
        } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
            seed = std::strtoull(argv[i] + 6, nullptr, 10);
        } else if (argv[i][0] == '-') {
            continue;   // other libFuzzer flags mean nothing here
        } else {
            const QString path = QString::fromLocal8Bit(argv[i]);
            const QStringList files = QFileInfo(path).isDir() ? QDir(path).entryList(QDir::Files) : QStringList{path};
            for (const QString &name : files) {
                QFile f(QFileInfo(path).isDir() ? QDir(path).filePath(name) : name);
                if (f.open(QIODevice::ReadOnly))
                    seeds << f.readAll();
            }
        }
    }
    if (seeds.isEmpty())
        seeds << QByteArray();
    std::printf("seed %llu, %lld seeds\n", seed, static_cast<long long>(seeds.size()));
    for (const QByteArray &s : seeds)
        run(s);
    std::mt19937_64 rng(seed);
    QElapsedTimer clock;
    clock.start();
    long long done = 0;
    while (done < runs && clock.elapsed() < qint64(seconds * 1000)) {
        QByteArray input = mutate(seeds[qsizetype(rng() % size_t(seeds.size()))], seeds, rng);
        run(input);
        ++done;
    }
    std::printf("%lld mutated inputs in %lld ms, no failure\n", done, static_cast<long long>(clock.elapsed()));
    return 0;
}
