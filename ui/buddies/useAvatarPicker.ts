// The avatar picker's state: open, the list of default avatars loaded at every opening, and the
// thumbnails downloaded while it is open and released when it closes.
import { useCallback, useEffect, useRef, useState } from "react";

import { revokeObjectUrl } from "../foundation";
import { type DefaultAvatarItem, errorToText, getToken, listDefaultAvatars } from "../service";
import { downloadThumbnails } from "./avatarThumbnails";

export type Thumbnails = Readonly<Record<string, string>>;

export interface AvatarPicker {
  open: boolean;
  loading: boolean;
  errorText: string;
  items: readonly DefaultAvatarItem[];
  thumbnails: Thumbnails;
  openPicker(): void;
  close(): void;
}

const messageOf = (err: unknown): string => errorToText(err) || String(err);

function releaseAll(held: Map<string, string>): void {
  for (const url of held.values()) revokeObjectUrl(url);
  held.clear();
}

export function useAvatarPicker(): AvatarPicker {
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const [errorText, setErrorText] = useState("");
  const [items, setItems] = useState<readonly DefaultAvatarItem[]>([]);
  const [thumbnails, setThumbnails] = useState<Thumbnails>({});
  // What the download loop has made; the view state follows it.
  const made = useRef(new Map<string, string>());

  const openPicker = useCallback(() => {
    setLoading(true);
    setErrorText("");
    setItems([]);
    setThumbnails({});
    setOpen(true);
  }, []);
  const close = useCallback(() => setOpen(false), []);

  useEffect(() => {
    if (!open) return;
    let current = true;
    listDefaultAvatars().then(
      (list) => {
        if (!current) return;
        setItems(Array.isArray(list) ? list : []);
        setLoading(false);
      },
      (err: unknown) => {
        if (!current) return;
        setErrorText(messageOf(err));
        setLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [open]);

  useEffect(() => {
    if (!open || items.length === 0) return;
    const token = getToken();
    if (!token) return;
    const controller = new AbortController();
    void downloadThumbnails(items, {
      token,
      signal: controller.signal,
      onThumbnail(id, url) {
        const previous = made.current.get(id);
        if (previous !== undefined) revokeObjectUrl(previous);
        made.current.set(id, url);
        setThumbnails(Object.fromEntries(made.current));
      },
    });
    return () => controller.abort();
  }, [open, items]);

  useEffect(() => {
    if (open) return;
    releaseAll(made.current);
    setTimeout(() => setThumbnails({}), 0);
  }, [open]);

  useEffect(() => {
    const held = made.current;
    return () => releaseAll(held);
  }, []);

  return { open, loading, errorText, items, thumbnails, openPicker, close };
}
