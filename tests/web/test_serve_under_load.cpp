// Under load the run loses nothing: a recording at 2 s, served to 50 clients fetching status
// and charts as fast as they are answered and to a slowloris client, has every reading it
// took on file. The cadence under load is a benchmark figure (varkel-bench-web), not a test.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "LoadClients.h"
#include "ServedRun.h"

TEST(ServeUnderLoad, EveryReadingIsOnFile) {
    ServedRun run;
    std::string why;
    ASSERT_TRUE(run.Start({"--serve", "127.0.0.1:0"}, &why)) << why;
    ASSERT_TRUE(run.WaitForSamples(1));

    LoadClients load;
    load.Start(run.Port(), {}, 50, 40);
    // A few readings under load.
    const int before =
        nlohmann::json::parse(Get(run.Port(), "/api/status").body.toStdString())["samples"];
    const bool followed = run.WaitForSamples(before + 4);
    load.Stop();
    EXPECT_TRUE(followed);
    EXPECT_GT(load.Answers(), 0);

    const ProcessResult ended = run.Stop();
    ASSERT_EQ(ended.status, 0) << ended.err;
    // "Run ended: N readings answered, N lines written, M missed." A reading the simulator
    // left unanswered (it shares the test's cores with fifty clients) was never taken, so it
    // is no loss; every reading answered must be on file.
    const std::regex summary(
        "Run ended: ([0-9]+) readings answered, ([0-9]+) lines written, ([0-9]+) missed");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(ended.err, match, summary)) << ended.err;
    EXPECT_EQ(match[1], match[2]);
    std::istringstream lines(ReadWholeFile(run.DataFile()));
    int count = 0;
    for (std::string line; std::getline(lines, line);) ++count;
    EXPECT_EQ(std::to_string(count), match[1].str());
    EXPECT_GE(count, before + 4);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
