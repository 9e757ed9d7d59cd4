// --serve and its address as the command line takes them.

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/ServeAddress.h"

// A bare number is taken as a port on 127.0.0.1. host:port and a bracketed IPv6 address with a
// port are taken too. Refused are: a port outside 0 to 65535, an empty text, a missing host,
// unbracketed IPv6, brackets without a port, a port that is not a number, and trailing space.
TEST(ServeAddress, TakesAPortAloneAnAddressWithItAndBracketedIPv6) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"8080", true, "127.0.0.1", 8080},
        {"0", true, "127.0.0.1", 0},
        {"0.0.0.0:0", true, "0.0.0.0", 0},
        {"192.168.1.5:65535", true, "192.168.1.5", 65535},
        {"localhost:80", true, "localhost", 80},
        {"[::1]:8080", true, "::1", 8080},
        {"65536", false, "", 0},
        {"-1", false, "", 0},
        {"", false, "", 0},
        {":8080", false, "", 0},
        {"::1:8080", false, "", 0},
        {"[::1]", false, "", 0},
        {"host:port", false, "", 0},
        {"8080 ", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ServeAddress address;
        std::string error;
        EXPECT_EQ(ParseServeAddress(c.text, &address, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
        } else {
            // Every refusal must explain itself with a non-empty error, which is also printed when
            // ok comes out wrong.
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ServeOptions, BelongToTheWindowAndTheRecordingAndGoTogether) {
    const std::vector<std::string> record = {"--record", "a.txt",      "--port",
                                             "sim",      "--interval", "2"};
    // with() appends extra arguments to one recording command line, so each case differs only in
    // its serve options.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = record;
        args.insert(args.end(), extra.begin(), extra.end());
        return ParseCommandLine(args);
    };
    const CommandLine served = with({"--serve", "0.0.0.0:0"});
    EXPECT_EQ(served.mode, CommandLine::Mode::Record);
    EXPECT_TRUE(served.serve);
    EXPECT_EQ(served.serveAt.host, "0.0.0.0");

    // The --serve=PORT form is taken as well, and a data file alone on the line means the window.
    const CommandLine window = ParseCommandLine({"run.txt", "--serve=8080"});
    EXPECT_EQ(window.mode, CommandLine::Mode::Window);
    EXPECT_TRUE(window.serve);
    EXPECT_EQ(window.serveAt.port, 8080);
    EXPECT_FALSE(ParseCommandLine({"run.txt"}).serve);

    const CommandLine https =
        with({"--serve", "8443", "--serve-cert", "c.pem", "--serve-key", "k.pem"});
    EXPECT_EQ(https.serveCert, "c.pem");
    EXPECT_EQ(https.serveKey, "k.pem");

    // Each refusal must give Mode::Error and a message containing the quoted text. --serve is
    // refused beside --plot or --list-ports, a port above 65535 is refused, and so are a
    // certificate without its key and a certificate and key without --serve.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"--plot", "a.txt", "--png", "a.png", "--serve", "8080"}, "--serve goes with"},
        {{"--list-ports", "--serve", "8080"}, "--serve goes with"},
        {{"--serve", "99999"}, "--serve 99999: the port"},
        {{"--serve", "8080", "--serve-cert", "c.pem"}, "go together"},
        {{"--serve-cert", "c.pem", "--serve-key", "k.pem"}, "go together"},
    };
    for (const auto& c : refused) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.mode, CommandLine::Mode::Error) << c.args.back();
        EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
}
