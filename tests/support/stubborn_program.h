#pragma once

#include "support/eventually.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace mirelo::test {

// A program that ignores the terminate signal, like the child it starts in the background. Each
// run writes its process id and its child's to "pids.{its id}" in its working directory.
inline constexpr char stubbornProgram[] = "#!/bin/sh\n"
                                          "trap '' TERM\n"
                                          "sleep 3100 &\n"
                                          "echo $$ $! > pids.$$\n"
                                          "exec sleep 3100\n";

// Writes the stubborn program into `folder` as `name`, ready to run.
inline QString writeStubbornProgram(const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stubbornProgram);
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

// The process ids of `runs` stubborn runs in `folder` (each: itself, then its child), once they
// have all written them; the files are removed.
inline QList<QList<qint64>> stubbornPids(const QString& folder, int runs) {
    QList<QList<qint64>> all;
    EXPECT_TRUE(eventually([&] {
        all.clear();
        for (const QString& name : QDir(folder).entryList({QStringLiteral("pids.*")})) {
            QFile file(folder + QLatin1Char('/') + name);
            const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (!text.endsWith('\n')) {
                return false;
            }
            QList<qint64> pids;
            for (const QByteArray& pid : text.simplified().split(' ')) {
                pids << pid.toLongLong();
            }
            all << pids;
        }
        return all.size() == runs;
    }));
    for (const QString& name : QDir(folder).entryList({QStringLiteral("pids.*")})) {
        QFile::remove(folder + QLatin1Char('/') + name);
    }
    return all;
}

// "state" and "pgrp" of a process from /proc; nothing once it is gone.
inline std::optional<std::pair<QByteArray, qint64>> processStatus(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // "pid (name) state ppid pgrp ...": the name may hold spaces, not a ")".
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 3) {
        return std::nullopt;
    }
    return std::make_pair(fields[0], fields[2].toLongLong());
}

// Alive and not a zombie (which has ended and only waits to be collected).
inline bool isRunning(qint64 pid) {
    const auto status = processStatus(pid);
    return status && status->first != "Z";
}

// Kills what a failed test left running.
inline void killLeftovers(const QList<qint64>& pids) {
    for (const qint64 pid : pids) {
        if (isRunning(pid)) {
            ::kill(pid_t(pid), SIGKILL);
        }
    }
}

} // namespace mirelo::test
