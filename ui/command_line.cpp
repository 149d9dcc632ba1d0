#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <clocale>
#include <cstdio>

#include "app/batch_design.h"
#include "app/output_file.h"
#include "document/number_text.h"

namespace {

// Encodes the name as Qt does for the file system, which need not be UTF-8.
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

void print(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    // Flushed at once, so the band lines come before the messages when both streams share a
    // terminal.
    std::fflush(stream);
}

}  // namespace

int runCommandLine(int& argc, char** argv, Program program, DesignEngine& engine)
{
    const ProgramTraits& traits = programTraits(program);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // as the windows keep it: numbers with the point
    const QString name = traits.name;
    const QString suffix = name.toLower();
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(traits.version);  // --version prints "Tapsmith v2.5", as About shows

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString("Designs the filter of a %1 design file (*.%2) without a window and writes its\n"
                "coefficient listing as File > Save writes it. Prints one line per band: its number,\n"
                "kind, specified and worst deviation. A file whose size is fit is designed at the\n"
                "smallest size that meets, as Fit > Size finds it. Exits with 0 when every band\n"
                "meets its specification, 1 when the file is refused, the design fails or misses\n"
                "(or no size meets, for size = fit), or the listing cannot be written, 2 when\n"
                "the arguments are wrong. Started without arguments, %1 opens its window.")
            .arg(name, suffix));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument("design",
                                 QString("The design file (*.%1), as File > Save design as writes it.").arg(suffix));
    const QCommandLineOption output(QStringList{"o", "output"}, "Write the coefficient listing to <file>.", "file");
    const QCommandLineOption allowMiss("allow-miss",
                                       "Write the listing and exit with 0 also when a band misses its specification.");
    const QCommandLineOption fitMax(
        "fit-max", "For a design file whose size is fit: try sizes up to <size> only (other files ignore it).", "size");
    parser.addOption(output);
    parser.addOption(allowMiss);
    parser.addOption(fitMax);
    if (!parser.parse(QCoreApplication::arguments())) {
        QString problem = parser.errorText();
        if (problem.endsWith('.')) problem.chop(1);
        print(stderr,
              formatText("%s: %s; see %s --help\n", {traits.name, problem.toStdString(), suffix.toStdString()}));
        return 2;
    }
    if (parser.isSet(help)) parser.showHelp(0);  // they end the program
    if (parser.isSet(version)) parser.showVersion();

    const QStringList designs = parser.positionalArguments();
    if (designs.size() != 1) {
        print(stderr, formatText("%s: expected one design file; see %s --help\n", {traits.name, suffix.toStdString()}));
        return 2;
    }
    BatchRequest request;
    request.designPath = localPath(designs.first());
    if (parser.isSet(output)) {
        request.listingPath = localPath(parser.value(output));
        // An empty build variable gives -o '': a listing nowhere is a mistake, not a wish.
        if (request.listingPath.empty()) {
            print(stderr, formatText("%s: -o names no file; see %s --help\n", {traits.name, suffix.toStdString()}));
            return 2;
        }
        // The listing over the design file would destroy the design (also through ./ or a link).
        if (sameFile(request.listingPath, request.designPath)) {
            print(stderr, formatText("%s: -o %s names the design file itself; the listing is not written over "
                                     "it\n",
                                     {traits.name, request.listingPath}));
            return 2;
        }
    }
    request.allowMiss = parser.isSet(allowMiss);
    if (parser.isSet(fitMax)) {
        bool number = false;
        const int largest = parser.value(fitMax).toInt(&number);
        if (!number || largest < 1) {
            print(stderr, formatText("%s: --fit-max takes a whole number from 1, not %s; see %s --help\n",
                                     {traits.name, parser.value(fitMax).toStdString(), suffix.toStdString()}));
            return 2;
        }
        request.fitMax = largest;
    }
    const BatchResult result = runBatchDesign(program, engine, request);
    print(stdout, result.out);
    print(stderr, result.err);
    return result.exitCode;
}
