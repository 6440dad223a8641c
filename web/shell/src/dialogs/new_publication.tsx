// The New Publication dialog: a blank page and the built-in templates as
// cards. A card shows its accent colour until the thumbnail of the
// template's first page is drawn, about 30 ms after the card appears; the
// thumbnails stay cached for the window's life, per template and locale.

import { useEffect, useState } from "preact/hooks";
import type { TemplateCard, TemplatesApi } from "../core/interface_api.js";
import { CommandReplayer } from "../render/command_replay.js";
import { t } from "../texts/texts.js";

export const THUMBNAIL_SIZE = 240;
const THUMBNAIL_DELAY_MS = 30;
const thumbnails = new Map<string, string>();

// Each thumbnail comes with its own glyph numbering, so it gets a replayer
// of its own.
function drawThumbnail(templates: TemplatesApi, id: string, locale: string): string | null {
  const buffer = templates.templateThumbnail(id, locale, THUMBNAIL_SIZE, THUMBNAIL_SIZE);
  if (!buffer) return null;
  const canvas = document.createElement("canvas");
  canvas.width = buffer.width;
  canvas.height = buffer.height;
  const context = canvas.getContext("2d");
  if (!context) return null;
  new CommandReplayer().replay(context, buffer.commands);
  return canvas.toDataURL("image/png");
}

function useThumbnail(templates: TemplatesApi, id: string, locale: string): string | undefined {
  const key = `${id}@${locale}`;
  const [url, setUrl] = useState(thumbnails.get(key));
  useEffect(() => {
    if (url) return;
    const timer = globalThis.setTimeout(() => {
      const drawn = drawThumbnail(templates, id, locale);
      if (drawn) {
        thumbnails.set(key, drawn);
        setUrl(drawn);
      }
    }, THUMBNAIL_DELAY_MS);
    return () => globalThis.clearTimeout(timer);
  }, [templates, key]);
  return url;
}

function Card({
  card,
  templates,
  locale,
  onChoose,
}: {
  card: TemplateCard;
  templates: TemplatesApi;
  locale: string;
  onChoose: (id: string) => void;
}) {
  const url = useThumbnail(templates, card.id, locale);
  return (
    <button type="button" class="template-card" data-template={card.id} onClick={() => onChoose(card.id)}>
      <span class="template-thumbnail" style={{ background: url ? undefined : card.accent }}>
        {url ? <img src={url} alt="" data-testid="template-thumbnail" /> : null}
      </span>
      <span class="template-name">{card.name}</span>
      <span class="template-description">{card.description}</span>
    </button>
  );
}

export function NewPublicationDialog({
  templates,
  locale,
  onChoose,
  onClose,
}: {
  templates: TemplatesApi;
  locale: string;
  // null: the blank page.
  onChoose: (templateId: string | null) => void;
  onClose: () => void;
}) {
  const cards = JSON.parse(templates.templateList()) as TemplateCard[];
  return (
    <div class="dialog-backdrop">
      <div class="dialog new-publication" role="dialog" aria-modal="true" aria-labelledby="new-title" data-testid="new-publication">
        <h2 id="new-title">{t("dlg.new.title")}</h2>
        <h3>{t("dlg.new.templates")}</h3>
        <div class="template-grid">
          <button type="button" class="template-card" data-template="blank" onClick={() => onChoose(null)}>
            <span class="template-thumbnail blank" />
            <span class="template-name">{t("template.blank")}</span>
          </button>
          {cards.map((card) => (
            <Card key={card.id} card={card} templates={templates} locale={locale} onChoose={onChoose} />
          ))}
        </div>
        <div class="dialog-buttons">
          <button type="button" onClick={onClose}>
            {t("ui.cancel")}
          </button>
        </div>
      </div>
    </div>
  );
}
