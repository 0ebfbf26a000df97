/*
 * Runs a real TTCPSockClient against a scripted loopback server, so both ends of each exchange are
 * under the test's control. A request ends with a NUL; a reply ends at a pause, at the server's
 * close or at the size limit, and what follows a NUL in a chunk is dropped. Failures go to
 * OnMessage when it is set and are thrown as ENetConnect otherwise, which is why tests set a
 * handler before connecting.
 */
#include "radio/Protocol.h"
#include "radio/TcpClient.h"
#include "LoopbackServer.h"
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace radio;
using namespace std::chrono_literals;

using radiotest::LoopbackServer;

TEST(TcpClient, RequestAndReplyOnOneConnection) {
    std::string seen;
    LoopbackServer server([&](int fd) {
        seen = LoopbackServer::ReadRequest(fd);
        // The length is given because a string built from the literal alone would stop before the
        // NUL: 11 characters and the NUL make 12.
        LoopbackServer::Send(fd, std::string("GET_COUNT_5\0", 12));
        LoopbackServer::ReadRequest(fd);
        LoopbackServer::Send(fd, "second");
    });
    TTCPSockClient client;
    std::vector<std::string> messages;
    client.OnMessage = [&](const std::string& m) { messages.push_back(m); };
    ASSERT_TRUE(client.Connect(server.Port()));
    EXPECT_EQ(client.Port(), server.Port());
    EXPECT_EQ(client.SendText("GET_COUNT"), 10);  // the text and its NUL
    EXPECT_EQ(client.ReceiveText(), "GET_COUNT_5");
    EXPECT_EQ(client.LastReply(), "GET_COUNT_5");
    client.SendText("again");
    EXPECT_EQ(client.ReceiveText(), "second");
    EXPECT_EQ(seen, "GET_COUNT");
    client.Disconnect();
    EXPECT_EQ(messages.front(), "КЛИЕНТ Запущен - True");
    EXPECT_EQ(messages.back(), "Клиент остановлен");
}

TEST(TcpClient, ChunksAreJoinedUntilAPauseAndCutAtNul) {
    LoopbackServer server([&](int fd) {
        LoopbackServer::ReadRequest(fd);
        LoopbackServer::Send(fd, std::string("ab\0junk", 7));  // the rest of a chunk after NUL is dropped
        LoopbackServer::Send(fd, "cd");                        // back to back: same reply
        std::this_thread::sleep_for(300ms);                   // a clear pause: the next reply
        LoopbackServer::Send(fd, "late");
        LoopbackServer::ReadRequest(fd);
    });
    TTCPSockClient client;
    client.OnMessage = [](const std::string&) {};
    ASSERT_TRUE(client.Connect(server.Port()));
    client.SendText("x");
    const std::string reply = client.ReceiveText();
    // Only the start is fixed. TCP may deliver "cd" in the same chunk as "ab\0junk", where it
    // falls after the NUL and is lost, or in its own chunk, where it is joined to give "abcd".
    EXPECT_EQ(reply.substr(0, 2), "ab");
    EXPECT_EQ(reply.find("junk"), std::string::npos);
    EXPECT_EQ(reply.find("late"), std::string::npos);
    EXPECT_EQ(client.ReceiveText(), "late");
    client.SendText("done");
}

TEST(TcpClient, AServerThatClosesEndsTheReplyWithWhatCame) {
    LoopbackServer server([&](int fd) {
        LoopbackServer::ReadRequest(fd);
        // No NUL follows, and the script returns at once, so the close is what ends this reply.
        LoopbackServer::Send(fd, "partial");
    });
    TTCPSockClient client;
    client.OnMessage = [](const std::string&) {};
    ASSERT_TRUE(client.Connect(server.Port()));
    client.SendText("x");
    EXPECT_EQ(client.ReceiveText(), "partial");
}

TEST(TcpClient, FailuresReportTextsOrThrow) {
    // A port nobody listens on: bind one and close it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    socklen_t len = sizeof(sa);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &len);
    const int deadPort = ntohs(sa.sin_port);
    ::close(probe);

    TTCPSockClient client;
    // No handler is set yet, so the failure must arrive as an exception. The same failure below,
    // with a handler passed to Connect, is reported as text and returns false.
    try {
        client.Connect(deadPort);
        FAIL() << "no exception without a handler";
    } catch (const ENetConnect& e) {
        EXPECT_EQ(e.Code, 7);
        EXPECT_STREQ(e.what(), "Ошибка при привязке отправляющего сокета к адресу:");
    }
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.LastError(), 7);

    std::string reported;
    EXPECT_FALSE(client.Connect(deadPort, [&](const std::string& m) { reported = m; }));
    EXPECT_EQ(reported, "Ошибка при привязке отправляющего сокета к адресу:");
    EXPECT_FALSE(client.OnMessage);  // the temporary handler is gone again

    EXPECT_THROW(client.SendText("x"), ENetConnect);
    // The code is that of the latest failure: 11 from SendText replaces the 7 left by Connect.
    EXPECT_EQ(client.LastError(), 11);
    client.OnMessage = [](const std::string&) {};
    EXPECT_EQ(client.ReceiveText(), "");  // cannot connect: empty reply
}

TEST(TcpClient, PortCannotChangeWhileConnected) {
    LoopbackServer server([&](int fd) { LoopbackServer::ReadRequest(fd); });
    TTCPSockClient client;
    // Holds just the newest message, so the check below also shows that closing the connection
    // reports nothing after the error text.
    std::string last;
    client.OnMessage = [&](const std::string& m) { last = m; };
    ASSERT_TRUE(client.Connect(server.Port()));
    client.SetPort(4000);
    EXPECT_EQ(last, "Не возможно задать порт.Клиент уже запущен");
    EXPECT_FALSE(client.Connected());  // a failure closes the connection
    client.SetPort(4001);
    EXPECT_EQ(client.Port(), 4001);
}

TEST(TcpClient, ResolveHost) {
    EXPECT_EQ(ResolveHost("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(ResolveHost("192.168.1.10"), 0xC0A8010Au);
    EXPECT_EQ(ResolveHost("localhost"), 0x7F000001u);
    EXPECT_EQ(ResolveHost("1.22.3.4"), 0x01160304u);  // no dot in place 3 or 4: looked up, still dotted
    EXPECT_EQ(ResolveHost("10.x.y.z"), 0u);
    EXPECT_EQ(ResolveHost("no-such-host.invalid"), 0u);
}

TEST(TcpClient, LateBytesOfALastReplyAreDroppedBeforeTheNextRequest) {
    // These fix the order between the two threads. The late bytes wait for replied, or they could
    // join the first reply; DiscardPending waits for lateSent, or they could arrive after it and
    // pass for the answer to "q2".
    std::promise<void> replied, lateSent;
    LoopbackServer server([&](int fd) {
        LoopbackServer::ReadRequest(fd);
        LoopbackServer::Send(fd, std::string("A#\0", 3));
        replied.get_future().wait();
        LoopbackServer::Send(fd, std::string("LATE#\0", 6));
        lateSent.set_value();
        LoopbackServer::ReadRequest(fd);
        LoopbackServer::Send(fd, std::string("B#\0", 3));
    });
    TTCPSockClient client;
    client.OnMessage = [](const std::string&) {};
    ASSERT_TRUE(client.Connect(server.Port()));
    client.SendText("q1");
    EXPECT_EQ(client.ReceiveText(), "A#");
    replied.set_value();
    ASSERT_EQ(lateSent.get_future().wait_for(5s), std::future_status::ready);
    // Loopback bytes are in our queue once the server's send returned.
    client.DiscardPending();
    EXPECT_TRUE(client.Connected());
    client.SendText("q2");
    EXPECT_EQ(client.ReceiveText(), "B#");
}

TEST(TcpClient, AnEndlessReplyIsCutAndTheConnectionClosed) {
    LoopbackServer server([](int fd) {
        LoopbackServer::ReadRequest(fd);
        // 1 << 20 is 1048576 bytes, which must stay above MaxReply for the cut to happen. There is
        // no NUL, so the size limit alone ends the reply.
        LoopbackServer::Send(fd, std::string(1 << 20, 'x'));
    });
    TTCPSockClient client;
    client.OnMessage = [](const std::string&) {};
    ASSERT_TRUE(client.Connect(server.Port()));
    client.SendText("q");
    EXPECT_EQ(client.ReceiveText().size(), TTCPSockClient::MaxReply);
    EXPECT_TRUE(client.Overflowed());
    EXPECT_FALSE(client.Connected());
}

TEST(TcpClient, AServerThatHungUpIsNoticedBeforeTheNextRequest) {
    LoopbackServer server([](int) {});  // closes its end at once
    TTCPSockClient client;
    client.OnMessage = [](const std::string&) {};
    ASSERT_TRUE(client.Connect(server.Port()));
    // The server's close may reach the client some time after Connect returns, so one
    // DiscardPending could come too early. The loop repeats it for at most five seconds.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (client.Connected() && std::chrono::steady_clock::now() < deadline)
        client.DiscardPending();
    EXPECT_FALSE(client.Connected());
}

TEST(TcpClient, RequestsLeaveByteForByteWithTheirNul) {
    // The lengths count the NUL: 38 + 1 and 40 + 1, so 80 bytes are expected on the wire.
    const std::string expected = std::string("NSEND=17#ADRMI=5#COMMAND=GET_LASTDATA#\0", 39) +
                                 std::string("NSEND=18#COMMAND=GET_TRAIN#PARAMS=5*6*2#\0", 41);
    std::string wire;
    std::promise<void> read;
    LoopbackServer server([&](int fd) {
        char buf[128];
        ssize_t n = 0;
        // TCP keeps no message borders, so the two requests may arrive joined or split; reading
        // goes on until all bytes are in or the client closes.
        while (wire.size() < expected.size() && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            wire.append(buf, size_t(n));
        read.set_value();
    });
    TTCPSockClient client;
    client.OnMessage = [](const std::string&) {};
    ASSERT_TRUE(client.Connect(server.Port()));
    client.SendText(BuildRequest({17, rcGetLastData, 5, 0, 0, 0, ""}));
    client.SendText(BuildRequest({18, rcGetTrain, 0, 5, 6, 2, ""}));
    // The server thread fills wire, so it is compared only after the promise says that reading has
    // ended.
    ASSERT_EQ(read.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(wire, expected);
}
