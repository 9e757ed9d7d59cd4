/*
 * Reads and writes two on/off view choices as keys of the INI-format profile, through one read
 * helper and one write helper that take the key. A missing profile or key reads as off.
 */
#include "ViewSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>

namespace {
const char* const kLogImpedanceAxis = "Settings/LogImpedanceAxis";
const char* const kClockTimeAxis = "Settings/ClockTimeAxis";

bool ReadFlag(const QString& profilePath, const char* key) {
    const QSettings profile(profilePath, QSettings::IniFormat);
    return profile.value(QString::fromLatin1(key), false).toBool();
}

bool WriteFlag(const QString& profilePath, const char* key, bool on) {
    // The profile's folder is made first so the file can be created; status after sync tells
    // whether the write reached the file.
    QDir().mkpath(QFileInfo(profilePath).absolutePath());
    QSettings profile(profilePath, QSettings::IniFormat);
    profile.setValue(QString::fromLatin1(key), on);
    profile.sync();
    return profile.status() == QSettings::NoError;
}
}  // namespace

bool ReadLogImpedanceAxis(const QString& profilePath) {
    return ReadFlag(profilePath, kLogImpedanceAxis);
}

bool WriteLogImpedanceAxis(const QString& profilePath, bool on) {
    return WriteFlag(profilePath, kLogImpedanceAxis, on);
}

bool ReadClockTimeAxis(const QString& profilePath) { return ReadFlag(profilePath, kClockTimeAxis); }

bool WriteClockTimeAxis(const QString& profilePath, bool on) {
    return WriteFlag(profilePath, kClockTimeAxis, on);
}
