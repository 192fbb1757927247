#pragma once
// What the settings tests share: a suite over the documents configuration of a storage kind with
// the rights not asked, and a user of the test's own made the current one for the test's length.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

namespace tSettingsFixture {

template <bool Dbf>
class TSettingsSuite : public tDocumentFixture::TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        FPrevious = host.UserDataSet;
    }
    void TearDown() override
    {
        this->Host().UserDataSet = FPrevious;
        this->Host().WriteRightHook = nullptr;
    }
    // A new user with the values made the current user; its id.
    int UseNewUser(const QVariantMap& values)
    {
        auto& host = this->Host();
        const int id = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), values);
        FUser = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"));
        FUser->AddCondition(QStringLiteral("(ID_ = ") + QString::number(id) + QLatin1Char(')'), true);
        EXPECT_TRUE(FUser->Open());
        host.UserDataSet = FUser.get();
        return id;
    }
    TDnDataSet* UserSet() const { return FUser.get(); }

private:
    QPointer<TDnDataSet> FPrevious;
    std::unique_ptr<TDnDataSet> FUser;
};

}  // namespace tSettingsFixture
