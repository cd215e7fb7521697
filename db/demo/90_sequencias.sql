-- Demo data (generated once, then kept by hand): sequences continue after the demo keys.

SELECT setval('koval_fin.sq_cidade', (SELECT COALESCE(max(id_cidade), 0) + 1 FROM koval_fin.cidade), false);
SELECT setval('koval_ven.sq_entidade', (SELECT COALESCE(max(id_entidade), 0) + 1 FROM koval_ven.entidade), false);
SELECT setval('koval_pec.sq_propriedade_rural', (SELECT COALESCE(max(id_propriedade_rural), 0) + 1 FROM koval_pec.propriedade_rural), false);
SELECT setval('koval_pec.sq_propriedade_rural_distancia', (SELECT COALESCE(max(id_propriedade_rural_distancia), 0) + 1 FROM koval_pec.propriedade_rural_distancia), false);
SELECT setval('koval_pec.sq_hist_bloqueio_propriedade', (SELECT COALESCE(max(sequencial_historico_bloqueio), 0) + 1 FROM koval_pec.historico_bloqueio_propriedade), false);
SELECT setval('koval_pec.sq_propriedade_rural_doctos', (SELECT COALESCE(max(id_propriedade_rural_doctos), 0) + 1 FROM koval_pec.propriedade_rural_documentos), false);
SELECT setval('koval_pec.sq_ordem_compra_monitoramento', (SELECT COALESCE(max(id_ordem_compra_monitoramento), 0) + 1 FROM koval_pec.ordem_compra_monitoramento), false);
SELECT setval('koval_pec.sq_ordem_compra_gado', (SELECT COALESCE(max(id_ordem_compra_gado), 0) + 1 FROM koval_pec.ordem_compra_gado), false);
