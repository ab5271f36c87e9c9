// The parameter model: declaring parameters and checking requirements.
#include "bridge/SISConfig.h"

#include <gtest/gtest.h>

#include "bridge/BridgeBase.h"
#include "bridge/BridgeVocabulary.h"
#include "engine/ExpEngine.h"

namespace {

class ModelBridge : public BridgeBase {
public:
    using BridgeBase::BridgeBase;
    QStringList& paramKeys() { return paramKeys_; }
    QMap<QString, QString>& values() { return values_; }
};

class SISConfigParams : public ::testing::Test {
protected:
    ExpEngine engine;
    ModelBridge bridge{&engine};
};

TEST_F(SISConfigParams, AFlagNameIsCutToFifteenCharacters)
{
    const BridgeParam* flag = bridge.addParam(Key::School, QStringLiteral("longflag"),
                                              QStringLiteral("Twenty characters!!!"), ParamType::Flag, QString());
    ASSERT_NE(nullptr, flag);
    EXPECT_EQ(QStringLiteral("Twenty characte"), flag->name);
}

TEST_F(SISConfigParams, APasswordKeyWithEncodeAlsoDeclaresItsValueKey)
{
    EXPECT_TRUE(bridge.paramKeys().contains(Key::PwdEncode));
    EXPECT_TRUE(bridge.paramKeys().contains(Key::Pwd));
    EXPECT_EQ(nullptr, bridge.findParam(Key::Pwd));
    EXPECT_EQ(bridge.findParam(Key::PwdEncode), bridge.findParamEncoded(Key::Pwd));

    bridge.addParam(Key::Connection, QStringLiteral("secret"), QStringLiteral("Secret"), ParamType::Password,
                    QString());
    EXPECT_TRUE(bridge.paramKeys().contains(QStringLiteral("secret")));
}

TEST_F(SISConfigParams, DeclaringAgainUpdatesTheRecordAndRegistersTheKeyTwice)
{
    const BridgeParam* first = bridge.findParam(Key::Dsn);
    const BridgeParam* again =
        bridge.addParam(Key::Connection, Key::Dsn, QStringLiteral("Source"), ParamType::Edit, QStringLiteral("h"));
    EXPECT_EQ(first, again);
    EXPECT_EQ(QStringLiteral("Source"), again->name);
    EXPECT_EQ(2, bridge.paramKeys().count(Key::Dsn));
}

TEST_F(SISConfigParams, AParameterOfAnUnknownGroupHasNoRecordButItsKey)
{
    EXPECT_EQ(nullptr, bridge.addParam(QStringLiteral("nowhere"), QStringLiteral("lost"), QStringLiteral("Lost"),
                                       ParamType::Edit, QString()));
    EXPECT_TRUE(bridge.paramKeys().contains(QStringLiteral("lost")));
}

TEST_F(SISConfigParams, YearDependsOnSchoolAndBothOnDistrictWhenDeclared)
{
    bridge.addParam(Key::School, Key::District, QStringLiteral("District"), ParamType::DistrictList, QString());
    const BridgeParam* year =
        bridge.addParam(Key::School, Key::Year, QStringLiteral("Year"), ParamType::YearList, QString());
    EXPECT_EQ((QStringList{QString(), Key::District, Key::School}), year->dependencyKeys());
}

TEST_F(SISConfigParams, ConnectionPassesOnEitherPasswordAlternative)
{
    bridge.values()[Key::Dsn] = QStringLiteral("d");
    bridge.values()[Key::User] = QStringLiteral("u");
    EXPECT_EQ(1, bridge.checkRequirements(Key::Connection));
    bridge.values()[Key::PwdEncode] = QStringLiteral("GB");
    EXPECT_EQ(0, bridge.checkRequirements(Key::Connection));
    EXPECT_EQ(1, bridge.checkRequirements(Key::School));
    bridge.values()[Key::School] = QStringLiteral("1");
    EXPECT_EQ(0, bridge.checkRequirements(Key::School));
    EXPECT_EQ(0, bridge.checkRequirements(QStringLiteral("no such name")));
}

}  // namespace
