/*
 * Checks that a path is cut after its last slash with its bytes unchanged, and that the running
 * program's folder is found in the same form, ending in a slash.
 */
#include "app/FileName.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ExtractDirectory, KeepsEverythingUpToTheLastSlashAsItIs) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/Opt/My Apps/Velmora", "/Opt/My Apps/"},
        {"/velmora", "/"},
        {"/a/b/", "/a/b/"},
        {"velmora", ""},
        {"", ""},
        {"/\xc4\xe5\xf1\xea/run", "/\xc4\xe5\xf1\xea/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractDirectory(c.path), c.folder) << c.path;
}

TEST(ExecutableDirectory, IsTheRunningProgramsFolder) {
    // Qt gives the folder without a trailing slash, so one is added for the comparison.
    const std::string expected =
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/";
    EXPECT_EQ(ExecutableDirectory(), expected);
}

} // namespace
