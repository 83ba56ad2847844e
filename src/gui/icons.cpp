#include "gui/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

static void initialiseGuiResources()
{
    Q_INIT_RESOURCE(kestrova_gui);
}

namespace kestrova::gui {

namespace {

// Renders the SVG for each requested size and device pixel ratio.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(std::shared_ptr<QSvgRenderer> renderer)
        : renderer_(std::move(renderer))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        renderer_->render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // SIZE is in device pixels; SCALE is the device pixel ratio the pixmap is for.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(), pixmap.size()), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SvgIconEngine(renderer_); }

private:
    std::shared_ptr<QSvgRenderer> renderer_;
};

}  // namespace

void initialiseResources()
{
    static const bool done = (initialiseGuiResources(), true);
    (void)done;
}

QIcon drawnIcon(const QString& name)
{
    initialiseResources();
    auto renderer = std::make_shared<QSvgRenderer>(QStringLiteral(":/icons/") + name +
                                                   QStringLiteral(".svg"));
    if (!renderer->isValid())
        return {};
    return QIcon(new SvgIconEngine(std::move(renderer)));
}

}  // namespace kestrova::gui
