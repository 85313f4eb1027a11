// The HTTP side of the server: verbs, keep-alive, concurrency, limits and terminate.
#include "DevChain.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace zantrel::api {
namespace {

using test::PluginRecord;

// Builds an ownerOf request for token 1 of the dev chain's ERC-721. The verb is the only part that
// varies, so replies to different verbs can be held against one expected owner.
PluginRecord OwnerOfFirstToken(const std::string& verb)
{
    PluginRecord record;
    record.contractMethodName = "ownerOf";
    record.tokenId = "1";
    record.contractAddress = DevChain::Erc721Address();
    record.requestVerb = verb;
    return record;
}

TEST(HttpServer, ServesEveryVerbTheGameSends)
{
    test::InProcessServer server(test::DevChainSettings());
    test::Client http;
    // Token 1 belongs to the first wallet of the deployment, so its address is the answer expected
    // for each verb in the loop.
    const std::string owner = DevChain::Deployment()["wallets"][0]["address"];
    // GET and HEAD carry no body: their arguments come from the path.
    for (const char* verb : {"POST", "GET", "PUT", "PATCH", "DELETE", "", "post"}) {
        SCOPED_TRACE(verb);
        // The empty verb and the lower-case "post" must be served like the rest.
        const test::Reply reply = http.SendAsPlugin(server.Url(), OwnerOfFirstToken(verb));
        ASSERT_EQ(reply.Status, 200) << reply.Body;
        EXPECT_EQ(reply.Json()["data"], owner);
        EXPECT_EQ(reply.Json()["contractMethodName"], "ownerOf");
    }
    // HEAD stands outside the loop because its reply has no body to parse: only the status can
    // show success.
    const test::Reply head = http.SendAsPlugin(server.Url(), OwnerOfFirstToken("HEAD"));
    EXPECT_EQ(head.Status, 200);
    EXPECT_EQ(head.Body, "");

    // OPTIONS is refused, yet the refusal still has to be JSON with the operation type "error".
    const test::Reply options = http.Send("OPTIONS", server.Url() + "/chainId");
    EXPECT_EQ(options.Status, 400);
    EXPECT_EQ(options.Json()["OperationType"], "error");
}

TEST(HttpServer, KeepsConnectionsAlive)
{
    test::InProcessServer server(test::DevChainSettings());
    test::Client http;
    // NewConnections tells how many connections the request had to open: 1 for the first, and 0
    // for the second because the same client reuses the open one.
    EXPECT_EQ(http.Send("GET", server.Url() + "/chainId").NewConnections, 1);
    const test::Reply second = http.Send("GET", server.Url() + "/chainId");
    EXPECT_EQ(second.Status, 200);
    EXPECT_EQ(second.NewConnections, 0);
}

TEST(HttpServer, ServesManyConnectionsAtOnce)
{
    test::InProcessServer server(test::DevChainSettings());
    std::vector<std::future<int>> clients;
    for (int c = 0; c < 48; ++c) {
        // std::launch::async gives each client its own thread; the default policy could put the
        // work off until get() and run the clients one after another. Capturing the server by
        // reference holds because the futures are declared after it, so they are destroyed first,
        // and their destructors wait for the threads.
        clients.push_back(std::async(std::launch::async, [&server] {
            test::Client http;
            int answered = 0;
            for (int i = 0; i < 10; ++i) {
                // Even rounds send POST and odd ones GET, five of each per client.
                const test::Reply reply = http.SendAsPlugin(server.Url(), OwnerOfFirstToken(i % 2 ? "GET" : "POST"));
                // Adds 1 for a good reply and 0 otherwise. The && keeps the body from being parsed
                // as JSON when the status is not 200.
                answered += reply.Status == 200 && reply.Json()["OperationType"] == "address";
            }
            return answered;
        }));
    }
    for (auto& client : clients) EXPECT_EQ(client.get(), 10);
}

TEST(HttpServer, ASlowFetchHoldsUpNoOtherRequest)
{
    Settings settings = test::DevChainSettings();
    settings.MetadataTimeoutMs = 60000; // longer than the test may take: only the server's stop ends it
    // Held by pointer so that the test can destroy the server while a request is still running.
    auto server = std::make_unique<test::InProcessServer>(settings);
    const nlohmann::json& slow = DevChain::TokenOfForm("slow");
    const std::string slowPath = "/slow/" + slow["id"].get<std::string>() + ".json";
    test::Client metadata;
    // Other tests may have fetched this path already, so the count is compared with this starting
    // value and not with zero. A path not yet counted reads as 0.
    const int hitsBefore = metadata.Send("GET", DevChain::MetadataBase() + "/_hits").Json().value(slowPath, 0);

    // The URL and id are copied into the lambda, so the thread doesn't touch the server pointer
    // that is reset further down.
    auto pending = std::async(std::launch::async, [url = server->Url(), id = slow["id"].get<std::string>()] {
        PluginRecord record;
        record.contractMethodName = "tokenURI";
        record.tokenId = id;
        record.contractAddress = DevChain::Erc721Address();
        return test::Client().SendAsPlugin(url, record);
    });
    // Wait until the server is inside the slow fetch.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends when the count moves or after 20 seconds; the assertion after the loop tells the two
    // apart.
    while (metadata.Send("GET", DevChain::MetadataBase() + "/_hits").Json().value(slowPath, 0) == hitsBefore &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(metadata.Send("GET", DevChain::MetadataBase() + "/_hits").Json().value(slowPath, 0), hitsBefore);

    test::Client http;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(http.SendAsPlugin(server->Url(), OwnerOfFirstToken("POST")).Status, 200);
    }
    // A wait of zero seconds only polls. A timeout here proves that the three answers above came
    // while the fetch was still open.
    EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the slow request ended early";

    server.reset(); // stopping cuts the fetch short
    // The 20 seconds are well below the 60 second metadata timeout, so a request that ends in time
    // was ended by the stop and not by its own timeout.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(HttpServer, RefusesWhatItCannotRead)
{
    test::InProcessServer server(test::DevChainSettings());
    // A body of 2 MiB, 2097152 spaces, must be refused for its size with 413.
    const test::Reply body = test::Client().Send("POST", server.Url() + "/chainId", std::string(2 * 1024 * 1024, ' '));
    EXPECT_EQ(body.Status, 413);
    EXPECT_EQ(body.Json()["OperationType"], "error");
    // Here the request target is oversized, at more than 102400 characters, and the answer is 431
    // instead of 413.
    const test::Reply head = test::Client().Send("GET", server.Url() + "/chainId/" + std::string(100 * 1024, 'a'));
    EXPECT_EQ(head.Status, 431);
    EXPECT_EQ(head.Json()["OperationType"], "error");
    const test::Reply malformed = test::Client().Send("POST", server.Url() + "/chainId", "x", {"Content-Length: abc"});
    EXPECT_EQ(malformed.Status, 400);
    EXPECT_EQ(malformed.Json()["OperationType"], "error");
}

TEST(HttpServer, TerminateAnswersThenStops)
{
    test::InProcessServer server(test::DevChainSettings());
    PluginRecord record;
    record.contractMethodName = "terminate";
    test::Client http;
    // The reply has to arrive complete although the request itself stops the server.
    const test::Reply reply = http.SendAsPlugin(server.Url(), record);
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "server terminated");
    EXPECT_EQ(reply.ContentType, "text/plain");
    // Without this wait the next request could still reach a server that is about to stop.
    EXPECT_TRUE(server.WaitUntilStopped());
    // A new client has no connection left from before. Status 0 means that no HTTP answer came.
    EXPECT_EQ(test::Client().Send("GET", server.Url() + "/chainId").Status, 0);
}

} // namespace
} // namespace zantrel::api
