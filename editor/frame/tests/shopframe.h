#pragma once
// The editor frame of the main program inside a window, pointed at the test suite's devshop and
// showing its own download and unpack dialogs with short delays. The messages it sends its parent
// are recorded.
#include "cframemainwnd.h"
#include "devshoptest.h"
#include "dialogtemplatesource.h"
#include "editsession.h"
#include "frametestaccess.h"
#include "programsettings.h"
#include "tempdatadir.h"

#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

class ShopFrameTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only; without this check
        // the code below would go on to use s_shop.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_parent.resize(1280, 738);
        m_frame = std::make_unique<CFrameMainWnd>();
        ProgramSettings settings;
        settings.programDir = m_data.base() + u'/';
        settings.workpath = m_data.data();
        settings.web = s_shop->host();
        settings.httpport = s_shop->httpPort();
        m_frame->SetSettings(settings);
        m_frame->SetDisplayRect(QRect(0, 0, 1280, 738));
        m_frame->init(&m_parent, [this](unsigned m, std::intptr_t, std::intptr_t) { m_sent.push_back(m); });
        m_templates = std::make_unique<DialogTemplateSource>(m_frame.get(), DownloadDelays{1, 5, 1, 1, 1, 1, 10000},
                                                             UnpackDelays{1, 1, 1});
        session()->setTemplateSource(m_templates.get());
    }
    void TearDown() override
    {
        // The frame goes first, and its session with it, while the template source and the shop
        // still exist.
        m_frame.reset();
        setPrompter(nullptr);
        DevShopTest::TearDown();
    }

    bool sent(unsigned m) const { return std::find(m_sent.begin(), m_sent.end(), m) != m_sent.end(); }
    // The frame's session and child windows, through the frame's test entry.
    FrameTestAccess parts() const { return FrameTestAccess(m_frame.get()); }
    EditSession *session() const { return parts().session(); }

    TempDataDir m_data;
    QWidget m_parent;
    std::unique_ptr<CFrameMainWnd> m_frame;
    std::unique_ptr<DialogTemplateSource> m_templates;
    std::vector<unsigned> m_sent;
};
