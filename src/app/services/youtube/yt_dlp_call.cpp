#include "services/youtube/yt_dlp_call.h"

#include "services/youtube/flat_entry_reader.h"

namespace mirelo {

QCoro::Task<YtDlpDocumentRun> runYtDlpDocument(YtDlpCall call, bool skipTextBeforeObject) {
    const ChildOutput output =
        co_await runToCompletion(call.ytDlp, call.arguments, call.limits, call.stopWith);
    YtDlpDocumentRun run;
    run.exitCode = output.exitCode;
    run.errorText = output.standardError;
    QByteArrayView text = QByteArrayView(output.standardOutput).trimmed();
    run.empty = text.isEmpty();
    if (run.empty) {
        co_return run;
    }
    if (const qsizetype brace = text.indexOf('{'); skipTextBeforeObject && brace > 0) {
        text = text.sliced(brace);
    }
    run.json = parseJsonUtf8(text, &run.jsonError);
    co_return run;
}

QCoro::Task<YtDlpListingRun> runYtDlpListing(YtDlpCall call, YtDlpListingMode mode,
                                             std::function<void(Json entry)> onEntry) {
    FlatEntryReader reader;
    const auto read = [&reader, &onEntry](QByteArrayView line) {
        if (std::optional<Json> entry = reader.read(line)) {
            onEntry(std::move(*entry));
        }
    };
    YtDlpListingRun run;
    if (mode == YtDlpListingMode::wholeOutput) {
        const ChildOutput output =
            co_await runToCompletion(call.ytDlp, call.arguments, call.limits, call.stopWith);
        run.exitCode = output.exitCode;
        run.errorText = output.standardError;
        const QByteArrayView text(output.standardOutput);
        for (qsizetype start = 0; start <= text.size();) {
            qsizetype end = text.indexOf('\n', start);
            end = end < 0 ? text.size() : end;
            read(text.sliced(start, end - start));
            start = end + 1;
        }
        co_return run;
    }
    ChildProcessRunner runner(call.ytDlp, call.arguments);
    if (call.stopWith) {
        QObject::connect(call.stopWith, &QObject::destroyed, &runner, &ChildProcessRunner::stop);
    }
    QStringList errors;
    qsizetype errorSize = 0;
    runner.setErrorLineHandler([&errors, &errorSize](QByteArrayView line) {
        // The line that passes the cap is still kept whole.
        if (errorSize < listingErrorTextCap) {
            errors.append(QString::fromUtf8(line));
            errorSize += errors.last().size() + 1;
        }
    });
    runner.setOutputLineHandler(read);
    run.exitCode = co_await runner.run(call.limits);
    run.errorText = errors.join(QLatin1Char('\n'));
    co_return run;
}

QString compactErrorText(const QString& text, qsizetype limit) {
    const QString compact = text.simplified();
    if (compact.size() <= limit) {
        return compact;
    }
    return compact.first(limit) + QStringLiteral("…");
}

} // namespace mirelo
