// The parameters a window's page gets in its address from the main window that opened it.

// The first value of the parameter in the page's query, decoded as a form query.
export function getQueryParam(name: string, search: string = location.search): string {
  return new URLSearchParams(search).get(name) ?? "";
}
