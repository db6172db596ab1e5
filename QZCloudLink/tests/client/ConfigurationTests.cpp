/*
 * Checks what configuring the client produces and what it refuses: the JSON document built from a
 * Config, a second configuration, and endpoints that are not HTTPS. The client is one shared
 * object that accepts a single configuration, so each test resets it before configuring.
 */
#include "support/Cloud.h"

#include "client/CloudClient.h"

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

using namespace QZCloudLinkTests;
using QZCloudLink::Config;
using QZCloudLink::ConfigurationError;
using QZCloudLink::detail::CloudClient;

namespace {

// Given by position: region, REST endpoint, GraphQL endpoint, user pool, identity pool, app
// client. Swapping two would still compile and only show in the document.
const Config settings { "eu-central-1", "https://api.example.com/prod", "https://graph.example.com/graphql", "eu-central-1_Pool",
    "eu-central-1:ident", "client9" };

}

TEST(CloudConfiguration, DocumentHoldsExactlyTheTwoSections)
{
    resetClient();
    QZCloudLink::configure(settings);
    // The GraphQL region is us-east-1 although the settings say eu-central-1: it does not follow
    // the Config, while the other regions do.
    auto expected = Platform::parseJSON(R"({
      "api": {"zelvoAPI": {
        "api": {"endpointType": "REST", "endpoint": "https://api.example.com/prod", "region": "eu-central-1", "authorizationType": "AWS_IAM"},
        "zelvoStoreAPI": {"endpointType": "GraphQL", "endpoint": "https://graph.example.com/graphql", "region": "us-east-1",
                          "authorizationType": "AMAZON_COGNITO_USER_POOLS"}}},
      "auth": {"zelvoCognitoAuth": {
        "CredentialsProvider": {"CognitoIdentity": {"Default": {"PoolId": "eu-central-1:ident", "Region": "eu-central-1"}}},
        "CognitoUserPool": {"Default": {"PoolId": "eu-central-1_Pool", "AppClientId": "client9", "Region": "eu-central-1",
                                        "authenticationFlowType": "CUSTOM_AUTH"}},
        "Auth": {"Default": {"authenticationFlowType": "CUSTOM_AUTH",
                             "passwordProtectionSettings": {"passwordPolicyMinLength": 8, "passwordPolicyCharacters": []}}}}}
    })");
    Platform::JSON document = CloudClient::shared().document();
    EXPECT_EQ(document, expected) << document.dump(2);
    // JSON equality takes 8 and 8.0 as the same, so the integer type needs its own check.
    EXPECT_TRUE(document["auth"]["zelvoCognitoAuth"]["Auth"]["Default"]["passwordProtectionSettings"]["passwordPolicyMinLength"].is_number_integer());
    EXPECT_EQ(CloudClient::shared().components(), (std::vector<std::string> { CloudClient::apiComponent, CloudClient::authComponent }));
    // A position of 0 means that the endpoint starts with this address, whose region comes from
    // the settings.
    EXPECT_EQ(CloudClient::shared().settings()->identityEndpoint.find("https://cognito-identity.eu-central-1.amazonaws.com/"), 0u);
}

TEST(CloudConfiguration, SecondConfigureThrowsAndKeepsTheFirst)
{
    resetClient();
    QZCloudLink::configure(settings);
    Config other = settings;
    other.region = "ap-south-1";
    other.apiEndpoint = "https://other.example.com";
    EXPECT_THROW(QZCloudLink::configure(other), ConfigurationError);
    EXPECT_EQ(CloudClient::shared().settings()->config.apiEndpoint, settings.apiEndpoint);
    EXPECT_EQ(CloudClient::shared().document()["api"]["zelvoAPI"]["api"]["region"], "eu-central-1");
    // Still two: the refused call must not add its components again.
    EXPECT_EQ(CloudClient::shared().components().size(), 2u);
}

TEST(CloudConfiguration, RefusesEndpointsThatAreNotHTTPS)
{
    // The rows cover a plain HTTP scheme on either endpoint, a missing scheme, a missing host and
    // empty texts. One bad endpoint is enough to refuse the whole Config.
    struct Row {
        const char* api;
        const char* graph;
    } rows[] = {
        { "http://api.example.com", "https://graph.example.com" },
        { "https://api.example.com", "http://graph.example.com" },
        { "api.example.com", "https://graph.example.com" },
        { "https:///nohost", "https://graph.example.com" },
        { "", "" },
    };
    for (const auto& row : rows) {
        // Reset for every row: had one been accepted by mistake, the next would throw merely for
        // being a second configuration and hide its own result.
        resetClient();
        Config config = settings;
        config.apiEndpoint = row.api;
        config.appSyncEndpoint = row.graph;
        EXPECT_THROW(QZCloudLink::configure(config), ConfigurationError) << row.api << " " << row.graph;
        EXPECT_FALSE(CloudClient::shared().settings()) << "nothing configured";
    }
    resetClient();
    Config upper = settings;
    // URL schemes ignore case, so this one must be accepted.
    upper.apiEndpoint = "HTTPS://api.example.com";
    EXPECT_NO_THROW(QZCloudLink::configure(upper));
}
