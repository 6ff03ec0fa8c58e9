// SPDX-License-Identifier: MIT
// The page's texts: Russian as written in the sources, English from the translation files the
// desktop programs use (made into a table at build time).
declare const MESSAGES: Record<string, string>;

export const english = (navigator.languages?.[0] ?? navigator.language ?? '').toLowerCase().startsWith('en');

// The text in the page's language, with Qt's accelerator marks (&) removed and %1.. filled in.
export function tr(source: string, ...args: (string | number)[]): string {
  const text = english ? (MESSAGES[source] ?? source) : source;
  return text.replace(/&(&?)/g, '$1').replace(/%(\d)/g, (m, n) => String(args[Number(n) - 1] ?? m));
}

// The decimal separator of the browser's language, as the desktop reads the regional setting.
export function browserSeparator(): string {
  const parts = new Intl.NumberFormat(navigator.languages?.[0] ?? navigator.language).formatToParts(1.5);
  return parts.find((p) => p.type === 'decimal')?.value ?? '.';
}
