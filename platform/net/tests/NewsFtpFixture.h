// A vsftpd on loopback in a private network namespace serving the news file, and a TNMFTP set up to
// log in to it anonymously; the FTP tests of this folder start from here.
#pragma once

#include <net/NMFTP.h>

#include <FtpServer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vltest {

inline const std::string kNews = "[Program]\r\nWersja=8.1\r\nLastUpd=2026/12/01\r\n";

struct NewsFtpFixture : ::testing::Test {
    void SetUp() override {
        VLTEST_PRIVATE_NETWORK();
        server = std::make_unique<FtpServer>();
        ASSERT_TRUE(server->Started()) << server->Log();
        server->AddFile("pub/news/ox8_news.inf", kNews);
        ftp.SetHost("127.0.0.1");
        ftp.SetUserID("anonymous");
        ftp.SetPassword("serwis@example.com");
        ftp.SetTimeOut(5000);
    }
    std::unique_ptr<FtpServer> server;
    net::TNMFTP ftp;
    TempDir dir;
    std::string local = dir.File("ox8_news.inf");
};

} // namespace vltest
