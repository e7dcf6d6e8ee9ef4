// The tangle-server program itself: help, admin commands, start-up refusals, and serving on
// a port it picks and prints until it is told to stop.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "ApiClient.h"
#include "TempDir.h"

using servertest::TempDir;

namespace {

const std::string kProgram = std::string(TANGLE_BINARY_DIR) + "/bin/tangle-server";

struct Run {
    int exit;
    std::string out;
};

// Runs the program to its end; standard output and error together.
Run Program(const std::string& args) {
    FILE* pipe = popen((kProgram + " " + args + " 2>&1").c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    int status = pclose(pipe);
    return Run{WEXITSTATUS(status), output};
}

void WriteSettings(const std::filesystem::path& file, const std::string& without = "") {
    std::string text = R"({"app_id":"prog-app","app_secret":"prog-secret","identity_key":"i",)"
                       R"("store_key":"s","web_client_id":"w","token_lifetime_seconds":60})";
    if (!without.empty()) {
        size_t at = text.find("\"" + without + "\"");
        size_t end = text.find(',', at);
        text.erase(at, end - at + 1);
    }
    std::ofstream(file) << text;
}

} // namespace

TEST(TangleServerProgram, HelpDocumentsOptionsSettingsAndCommands) {
    auto help = Program("--help");
    EXPECT_EQ(help.exit, 0);
    for (const char* part :
         {"--listen", "--db", "--settings", "codes add", "--max-uses", "--expires", "codes list",
          "players list", "orders list", "app_secret", "token_lifetime_seconds", "port 0"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
}

TEST(TangleServerProgram, AdminCommandsWorkOnTheGivenDatabase) {
    TempDir dir;
    std::string db = (dir.path / "db").string();
    EXPECT_EQ(Program("--db " + db + " codes add GIFT '{\"coins\":5}'").exit, 0);
    auto list = Program("--db " + db + " codes list");
    EXPECT_EQ(list.exit, 0);
    EXPECT_NE(list.out.find("GIFT\t0\t-\t-\t{\"coins\":5}"), std::string::npos) << list.out;
    EXPECT_EQ(Program("--db " + db + " orders list").out, "");
    EXPECT_EQ(Program("--db " + db + " codes frobnicate").exit, 2);
}

TEST(TangleServerProgram, RefusesToStartWithoutEverySecret) {
    TempDir dir;
    WriteSettings(dir.path / "settings.json", "app_secret");
    auto run = Program("--listen 127.0.0.1:0 --db " + (dir.path / "db").string() + " --settings " +
                       (dir.path / "settings.json").string());
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("\"app_secret\" is missing"), std::string::npos) << run.out;
    auto none = Program("--listen 127.0.0.1:0 --db " + (dir.path / "db").string());
    EXPECT_EQ(none.exit, 2);
    EXPECT_NE(none.out.find("--settings FILE is required"), std::string::npos) << none.out;
}

TEST(TangleServerProgram, ServesOnThePrintedPortUntilTerminated) {
    TempDir dir;
    WriteSettings(dir.path / "settings.json");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::string db = (dir.path / "db").string(),
                    settings = (dir.path / "settings.json").string();
        execl(kProgram.c_str(), "tangle-server", "--listen", "127.0.0.1:0", "--db", db.c_str(),
              "--settings", settings.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string firstLine;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        firstLine += c;
    close(out[0]);
    ASSERT_FALSE(firstLine.empty());
    int port = std::stoi(firstLine);
    EXPECT_GT(port, 0);

    servertest::ApiClient client(static_cast<uint16_t>(port));
    client.signing = {"prog-app", "prog-secret", nullptr};
    auto answer = client.Get("/api/v1/legal/login-bundle?locale=en-US");
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.Code(), 0);

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
