const root=document.getElementById("root");root.textContent="Nuvik";export{root as r};
